// Menus of the data set: the "qMNU" resources `vtdata build` writes from
// [[menu]] entries (see vtdata_menu_writer.cpp), checked before writing, and
// their listing in `vtdata list`. The layout is the program's own
// (krf/menus/krf_menu_format.h).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>
#include <toml++/toml.h>

#include "krf/menus/krf_menu_format.h"
#include "tools/layout/layout_source.h"
#include "tools/vtdata/vtdata_forms.h"
#include "tools/vtdata/vtdata_resources.h"

namespace vtdata {

inline constexpr uint32_t kTypeMenu = krf_menu_resource::kType;

// Checks and writes every [[menu]] of `root` as a "qMNU" resource. Names are
// the data set's (index); a submenu must be a [[menu]] of one of the
// sources; a button bar's gap names an entry of the layout source (null
// when none was given). False and a message naming the menu and the item at
// the first fault.
bool buildMenus(const toml::table& root, const std::vector<std::pair<std::string, const toml::table*>>& sources,
                const DataSetIndex& index, const vtlayout::Source* layout, std::vector<ResourceItem>& items,
                std::string& error);

// The lines `vtdata list` shows under a "qMNU" resource of `size` bytes: its
// kind and item count, then one line per item. False with the lines read so
// far and a message when the resource is shorter than it says.
bool describeMenu(const uint8_t* data, size_t size, std::vector<std::string>& lines, std::string& error);

}  // namespace vtdata
