// Where avatars meet the forms that show them: the game form (1010), which
// redraws its avatar gadgets and spins its small wheel at an avatar's
// request, and the user form (1190), which knows the current user's name.
#pragma once

#include <cstdint>
#include <string>

class CKRFApplication;
class CKRFForm;

// The open game form, or null.
CKRFForm* AppAvatarStageGameForm(CKRFApplication* app);
// Asks an open game form to redraw its avatar gadgets.
void AppAvatarStageRefresh(CKRFApplication* app);
// Asks an open game form to spin its small wheel.
void AppAvatarStageSpinSmallWheel(CKRFApplication* app);
// The user form's user name; false without a user form.
bool AppAvatarStageUserName(CKRFApplication* app, std::u16string& out);
// The open form of that id, or null.
CKRFForm* AppAvatarStageForm(CKRFApplication* app, uint16_t id);
