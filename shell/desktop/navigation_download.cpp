#include "shell/desktop/navigation_download.h"

namespace orbelwick {

FailedNavigationVerdict judge_failed_navigation(
    LoadFailureKind kind, NavigationEnding ending, CancelledByUs cancelled, DownloadOfTheAddress download)
{
    switch (cancelled) {
    case CancelledByUs::Yes:
        return FailedNavigationVerdict::NotALoadFailure;
    case CancelledByUs::No:
        break;
    }
    if (kind == LoadFailureKind::NotANetworkFailure || kind == LoadFailureKind::ServerAnswered)
        return FailedNavigationVerdict::NotALoadFailure;
    switch (ending) {
    case NavigationEnding::Other:
        return FailedNavigationVerdict::LoadFailure;
    case NavigationEnding::AbortedWithoutAnswer:
        break;
    }
    switch (download) {
    case DownloadOfTheAddress::NotYet:
        return FailedNavigationVerdict::WaitForDownload;
    case DownloadOfTheAddress::Started:
        return FailedNavigationVerdict::NotALoadFailure;
    case DownloadOfTheAddress::NotWithinTheWait:
        return FailedNavigationVerdict::LoadFailure;
    }
    return FailedNavigationVerdict::LoadFailure;
}

}
