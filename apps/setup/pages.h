// How the wizard's pages look, and the controls on them.
#pragma once

#include "apps/setup/account.h"
#include "user/src/desktop.h"
#include "user/src/ui.h"

namespace setup {

enum class Page : uint8_t { Welcome, Appearance, Wallpaper, Account, Done };

struct Control {
    enum Kind : uint8_t { Next, Back, Skip, Done, InstallPanel, Dark, Accent, Wallpaper, Field, SignIn };

    Kind kind;
    uint8_t choice = 0; // for Dark 1 or 0; for Accent, Wallpaper and Field an index
};

using Ui = kovra::ui::Ui<Control>;

class Pages {
public:
    // Draws the whole window. `store_problem` says, on the last page, why the store did not start.
    void draw(Ui& ui, Page page, const kovra::theme::Prefs& prefs, const Account& account, std::string_view store_problem);

private:
    std::vector<gfx::canvas::Surface> thumbs_; // of the wallpapers; painted when they are first shown
};

} // namespace setup
