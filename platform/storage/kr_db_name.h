// Database names made from user text (a user's name in the name of the
// save database). The escaped form is plain printable ASCII without '/',
// '\', '.', '%' or other characters file systems treat specially, so it is
// always one file name inside its folder (no "..", no leading '.', no NUL,
// no control characters), it survives the 8-bit name field of the file
// unchanged, and it reads back as exactly the same name.
#pragma once

#include <string>
#include <string_view>

// Characters kept as they are: letters, digits, space and - _ ( ) ! ' , + =
// @ # & ~ [ ] { } ; $ ^ `. Every other UTF-16 unit becomes "%XX" (below
// 0x100) or "%uXXXX", with upper-case hex digits.
std::u16string KREscapeDatabaseName(std::u16string_view text);
// The user text of an escaped name; false (and `out` untouched) when the
// name is not a valid escaped form.
bool KRUnescapeDatabaseName(std::u16string_view escaped, std::u16string& out);
