// The update checker keeps the feed address and, when asked, tells the user where releases are
// announced. Not a downloader or installer of releases: nothing is fetched or run.
#include "app/updatechecker.h"

#include "common/guiutils.h"

#include <QApplication>
#include <QMessageBox>

namespace {

struct UpdateCheckerState {
    QString feedUrl;
    bool initialised = false;
};

UpdateCheckerState& updateChecker()
{
    static UpdateCheckerState state;
    return state;
}

} // namespace

void win_sparkle_set_appcast_url(const char* url) { updateChecker().feedUrl = QString::fromUtf8(url ? url : ""); }

void win_sparkle_init() { updateChecker().initialised = true; }

void win_sparkle_check_update_with_ui()
{
    const UpdateCheckerState& state = updateChecker();
    if (!state.initialised)
        return;
    QMessageBox::information(QApplication::activeWindow(), orvexTitle(),
                             QApplication::translate("UpdateChecker",
                                                     "Updates are not checked automatically by this build.\n"
                                                     "New releases are announced at:\n%1")
                                 .arg(state.feedUrl));
}

void win_sparkle_cleanup()
{
    updateChecker() = UpdateCheckerState();
}

QString updateCheckerFeedUrl() { return updateChecker().feedUrl; }
