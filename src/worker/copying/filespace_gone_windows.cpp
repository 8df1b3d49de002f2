/*
 * Names the Win32 codes that read like a vanished volume; saysFilespaceGone asks here for every
 * cause outside the generic category, whose errno values go to errnoSaysGone instead.
 */
#include "worker/base/windows_api.h"
#include "worker/copying/filespace_gone.h"

namespace pixhaul::worker {

bool systemCodeSaysGone(int code) {
    // std::error_code carries an int, while Win32 error codes are DWORDs.
    switch (static_cast<DWORD>(code)) {
        case ERROR_FILE_NOT_FOUND:  // a file the plan saw is no longer there
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_NOT_READY:
        case ERROR_BAD_NETPATH:
        case ERROR_DEV_NOT_EXIST:
        case ERROR_UNEXP_NET_ERR:
        case ERROR_NETNAME_DELETED:
        case ERROR_BAD_NET_NAME:
        case ERROR_DEVICE_NOT_CONNECTED:
        case ERROR_NETWORK_UNREACHABLE:
        case ERROR_CONNECTION_ABORTED:
        case ERROR_NO_NET_OR_BAD_PATH:
        case ERROR_NOT_CONNECTED:
            return true;
        default:
            return false;
    }
}

}  // namespace pixhaul::worker
