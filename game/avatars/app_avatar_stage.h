// Where avatars meet the forms that show them: the game form (1010), which
// redraws its avatar gadgets and spins its small wheel at an avatar's
// request, and the user form (1190), which owns the player's avatar and
// knows the current user's name.
#pragma once

#include <cstdint>
#include <string>

class CAppAvatar;
class CKRFApplication;
class CKRFForm;

// The open form of that id (not closing), or null. A null application
// stands for the running one.
CKRFForm* AppAvatarStageForm(CKRFApplication* app, uint16_t id);
// The open game form, or null.
CKRFForm* AppAvatarStageGameForm(CKRFApplication* app);
// Asks an open game form to redraw its avatar gadgets.
void AppAvatarStageRefresh(CKRFApplication* app);
// Asks an open game form to spin its small wheel.
void AppAvatarStageSpinSmallWheel(CKRFApplication* app);
// The user form's user name; false without a user form.
bool AppAvatarStageUserName(CKRFApplication* app, std::u16string& out);
// The user form's own avatar, or null.
CAppAvatar* AppAvatarStageOwnAvatar(CKRFApplication* app);
// Whether the user form asks for an avatar still; with `clear` the request
// is dropped.
bool AppAvatarStageNeedsAvatar(CKRFApplication* app, bool clear);
// The application above an object (the running one when none is).
CKRFApplication* AppAvatarStageApplication(const class CKRFObject* object);
