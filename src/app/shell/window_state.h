#pragma once
// What the window shows, as the presenter keeps it. A view draws its
// controls from this and reports the user's changes back; nothing here
// depends on a toolkit.
#include <cstddef>
#include <string>
#include <vector>

namespace glossarion {

// Access tabs.
inline constexpr int kGuestTab = 0;
inline constexpr int kPersonalTab = 1;

// Kansai choice: the author's rendering or none; -1 is no choice at all.
inline constexpr int kKansaiAuthor = 0;
inline constexpr int kKansaiNone = 1;

struct WindowState {
    std::u16string caption;

    int accessTab = kGuestTab;
    bool accountEnabled = false;  // grp_Pass
    std::u16string userName;      // edtTitle1
    std::u16string password;      // edtTitle2
    bool savePassword = false;    // chkSavePass
    bool hidePassword = false;    // chkHidePass: masks both edits

    int kansai = kKansaiNone;  // tntrdgrpTextKansai
    int store = 0;             // tntrdgrpStroreSteam: 0 Steam, 1 GOG, -1 none
    bool storeEnabled = true;
    bool deck = false;  // chk_Deck

    int filter = 2;  // cbb_loc_types
    // The game list: catalog rows in list order (a row is also the icon's
    // index), and the selected position in it (-1: none).
    std::vector<size_t> shownRows;
    int selectedRow = -1;

    bool installEnabled = true;
    bool runEnabled = false;
    bool uninstallEnabled = false;
    bool updateEnabled = true;
    bool listEnabled = true;
};

}  // namespace glossarion
