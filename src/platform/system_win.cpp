/*
 * Windows helpers for the platform layer: reading the user SID of a process from its access token,
 * and building a fixed-length kernel object name from any text by hashing it.
 */
#include "platform/system_win.h"

#include "platform/system_handle.h"

#include <QCryptographicHash>

namespace pendra::platform {

std::vector<char> userSidOf(HANDLE process) {
    HANDLE rawToken = nullptr;
    if (OpenProcessToken(process, TOKEN_QUERY, &rawToken) == 0) {
        return {};
    }
    const SystemHandle token = SystemHandle::adopt(rawToken);
    DWORD size = 0;
    // This first call is made with no buffer only to learn the needed size in `size`; its failure
    // is expected and ignored.
    GetTokenInformation(token.pointer(), TokenUser, nullptr, 0, &size);
    std::vector<char> buffer(size);
    if (size == 0 ||
        GetTokenInformation(token.pointer(), TokenUser, buffer.data(), size, &size) == 0) {
        return {};
    }
    const PSID sid = reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid;
    const char* bytes = static_cast<const char*>(sid);
    // The SID lies inside `buffer`, which is freed on return, so its GetLengthSid bytes are copied
    // out.
    return {bytes, bytes + GetLengthSid(sid)};
}

std::wstring kernelObjectName(const QString& prefix, const QString& text) {
    const QByteArray digest =
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex();
    // A SHA-256 hex digest is always 64 characters, so the name's length does not depend on
    // `text`.
    return (prefix + QLatin1String(digest)).toStdWString();
}

}  // namespace pendra::platform
