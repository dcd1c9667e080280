// Start-up, the settings file and the small handlers of the window.
#include <algorithm>
#include <charconv>

#include "app/shell/main_presenter.h"
#include "common/cp1251.h"
#include "location/game_catalog.h"

namespace glossarion {

namespace {

// Selected when the settings hold no app id.
constexpr const char* kDefaultAppId = "638970";
constexpr int kDefaultFilter = kFilterGuest;
constexpr int kProgramBuild = GLOSSARION_PROGRAM_BUILD;

// A stored decimal number; anything else counts as absent.
std::optional<int64_t> StoredInteger(std::string_view text) {
    // The end is taken before a leading '+' is dropped: "+12" gives 12, while "", "+" and "12a"
    // give nothing.
    int64_t value = 0;
    const char* end = text.data() + text.size();
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// A radio group takes any index and keeps it within its items, -1 being
// no selection.
int RadioIndex(int64_t index, int items) {
    // With two items, 5 becomes 1 and -7 becomes -1.
    return static_cast<int>(std::clamp<int64_t>(index, -1, items - 1));
}

}  // namespace

MainPresenter::MainPresenter(WindowView& view, Desktop& desktop, ProgramPlace place)
    : view_(view),
      desktop_(desktop),
      place_(std::move(place)),
      log_(view),
      archivesBar_(view, JobBar::Archives),
      currentBar_(view, JobBar::Current),
      nestedBar_(view, JobBar::Nested) {}

MainPresenter::~MainPresenter() = default;

std::string MainPresenter::Entry(size_t index) const { return MessageBytes(*messages_, index); }

void MainPresenter::AddMessage(size_t entry) { view_.AddMessage((*messages_)[entry]); }

void MainPresenter::Start() {
    // Entry, AddMessage and the link and run handlers read this table, so Start must come before
    // them.
    messages_ = BuildMessageTable();
    firstResize_ = true;
    state_.caption =
        (*messages_)[kMsgCaptionPrefix] + Utf8ToUtf16(std::to_string(kProgramBuild));

    // The file name is a CP1251 entry of the table, converted for the path.
    settingsPath_ = place_.dataFolder / Cp1251ToUtf8(Entry(kMsgSettingsFile));
    settings_ = Settings::Load(settingsPath_);
    // A stored server address replaces the connection's base and is put into the message table
    // through WithServer.
    if (std::string server = settings_.Value(kServerSettingName); !server.empty()) {
        server_.baseUrl = server;
        messages_ = WithServer(*messages_, server);
    }

    const std::string password = settings_.Value(Entry(kMsgSettingPassword));
    // A saved password is what turns the save option on; SaveSettings stores both fields empty
    // when it is off.
    state_.savePassword = !password.empty();
    state_.userName = Cp1251ToUtf16(settings_.Value(Entry(kMsgSettingUser)));
    state_.password = Cp1251ToUtf16(password);
    // Hiding is stored as a bare line whose presence is the setting.
    state_.hidePassword = settings_.IndexOfLine(Entry(kMsgSettingHidePassword)) >= 0;
    state_.accessTab = state_.userName.empty() ? kGuestTab : kPersonalTab;

    // An absent or non-numeric Kansai setting means none; deck is on only for a stored 1, and
    // store keeps its default when absent.
    state_.kansai =
        RadioIndex(StoredInteger(settings_.Value(Entry(kMsgSettingKansai))).value_or(kKansaiNone), 2);
    state_.deck = StoredInteger(settings_.Value(Entry(kMsgSettingDeck))) == 1;
    if (auto store = StoredInteger(settings_.Value(Entry(kMsgSettingStore)))) {
        state_.store = RadioIndex(*store, 2);
    }

    view_.LoadGameIcons((*messages_)[kMsgIconPrefix]);

    selectedAppId_ = settings_.Value(Entry(kMsgSettingAppId));
    if (selectedAppId_.empty()) selectedAppId_ = kDefaultAppId;
    const int64_t filter =
        StoredInteger(settings_.Value(Entry(kMsgSettingFilter))).value_or(kDefaultFilter);
    // An out-of-range filter becomes -1, which ApplyFilter ignores, keeping the filter it last
    // showed.
    state_.filter = filter >= kFilterAll && filter <= kFilterDevelopment ? static_cast<int>(filter) : -1;
    ApplyFilter();
    // The access tab sets the filter again, so the stored one only decides
    // which game stays selected on the way.
    AccessTabChanged(state_.accessTab);
    RefreshGameState();
}

void MainPresenter::SaveSettings() {
    if (state_.savePassword) {
        settings_.SetValue(Entry(kMsgSettingUser), Utf16ToCp1251(state_.userName));
        settings_.SetValue(Entry(kMsgSettingPassword), Utf16ToCp1251(state_.password));
    } else {
        settings_.SetValue(Entry(kMsgSettingUser), "");
        settings_.SetValue(Entry(kMsgSettingPassword), "");
    }
    // Removed and re-added so the bare line appears once, and only while hiding is on.
    settings_.RemoveLine(Entry(kMsgSettingHidePassword));
    if (state_.hidePassword) settings_.Add(Entry(kMsgSettingHidePassword));
    settings_.RemoveLine("NoKansai");
    settings_.SetValue(Entry(kMsgSettingKansai), std::to_string(state_.kansai));
    settings_.SetValue(Entry(kMsgSettingDeck), state_.deck ? "1" : "0");
    settings_.SetValue(Entry(kMsgSettingAppId), selectedAppId_);
    // The filter is stored even when -1; Start turns any stored value outside the filter range
    // back into -1.
    settings_.SetValue(Entry(kMsgSettingFilter), std::to_string(state_.filter));
    settings_.SetValue(Entry(kMsgSettingStore), std::to_string(state_.store));
    settings_.Save(settingsPath_);
}

void MainPresenter::AccessTabChanged(int tab) {
    state_.accessTab = tab;
    state_.accountEnabled = tab == kPersonalTab;
    // Each tab forces its own filter: ready games for a personal account, guest ones otherwise.
    state_.filter = tab == kPersonalTab ? kFilterReady : kFilterGuest;
    ApplyFilter();
}

// Spaces are trimmed only when a job starts.
void MainPresenter::UserNameEdited(std::u16string text) { state_.userName = std::move(text); }

void MainPresenter::PasswordEdited(std::u16string text) { state_.password = std::move(text); }

void MainPresenter::SavePasswordToggled(bool on) { state_.savePassword = on; }

void MainPresenter::HidePasswordToggled(bool on) {
    // Redrawn at once so that both edits change their masking.
    state_.hidePassword = on;
    Show();
}

// Stored without a range check; StartJob refuses to run while it is negative.
void MainPresenter::KansaiChosen(int index) { state_.kansai = index; }

void MainPresenter::StoreChosen(int index) { state_.store = index; }

void MainPresenter::DeckToggled(bool on) { state_.deck = on; }

void MainPresenter::LinkClicked(WindowLink link) {
    // The default covers a link value outside the switch.
    size_t entry = kMsgHomepage1;
    switch (link) {
    case WindowLink::Homepage1: entry = kMsgHomepage1; break;
    case WindowLink::Homepage2: entry = kMsgHomepage2; break;
    case WindowLink::HomepageSteam: entry = kMsgHomepageSteam; break;
    case WindowLink::DonatePage: entry = kMsgDonatePage; break;
    }
    desktop_.Open((*messages_)[kMsgShellVerb], Utf16ToUtf8((*messages_)[entry]));
}

}  // namespace glossarion
