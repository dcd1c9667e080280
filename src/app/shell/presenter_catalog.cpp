// The game list: the filter, the selection and the first resize.
#include "app/shell/main_presenter.h"
#include "location/game_catalog.h"

namespace glossarion {

void MainPresenter::FilterChosen(int index) {
    state_.filter = index;
    ApplyFilter();
}

void MainPresenter::ApplyFilter() {
    if (state_.filter >= kFilterAll && state_.filter <= kFilterDevelopment) {
        shownFilter_ = state_.filter;
    }
    const auto catalog = GameCatalog();
    state_.shownRows.clear();
    state_.selectedRow = -1;
    for (size_t row = 0; row < catalog.size(); ++row) {
        if (!FilterShows(shownFilter_, catalog[row])) continue;
        if (catalog[row].appId == selectedAppId_) {
            state_.selectedRow = static_cast<int>(state_.shownRows.size());
        }
        state_.shownRows.push_back(row);
    }
    if (state_.selectedRow < 0 && !state_.shownRows.empty()) {
        selectedAppId_ = catalog[state_.shownRows.front()].appId;
        state_.selectedRow = 0;
    }
    Show();
    view_.ScrollToSelectedGame();
    // The buttons follow the game that the filter leaves selected.
    RefreshGameState();
}

void MainPresenter::GameClicked(std::optional<size_t> shownRow) {
    const auto catalog = GameCatalog();
    // The list is disabled during a job; a click that slips through keeps
    // the job's game.
    if (shownRow && !JobRunning() && *shownRow < state_.shownRows.size()) {
        selectedAppId_ = catalog[state_.shownRows[*shownRow]].appId;
    }
    for (size_t i = 0; i < state_.shownRows.size(); ++i) {
        if (catalog[state_.shownRows[i]].appId == selectedAppId_) {
            state_.selectedRow = static_cast<int>(i);
        }
    }
    Show();
    RefreshGameState();
}

void MainPresenter::Resized() {
    if (!firstResize_) return;
    firstResize_ = false;
    ApplyFilter();
}

}  // namespace glossarion
