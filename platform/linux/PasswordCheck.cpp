#include "platform/PasswordCheck.h"

#include "platform/linux/LazyLibrary.h"

#include <security/pam_appl.h>

#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

namespace ovl::platform {
namespace {

// libpam, opened the first time a password is checked (see LazyLibrary.h).
struct PamCalls {
    static constexpr const char* kLibrary = "libpam.so.0";

    decltype(&::pam_start) start = nullptr;
    decltype(&::pam_authenticate) authenticate = nullptr;
    decltype(&::pam_acct_mgmt) account = nullptr;
    decltype(&::pam_end) end = nullptr;

    bool find(const OpenedLibrary& library)
    {
        return library.find("pam_start", start) && library.find("pam_authenticate", authenticate) &&
               library.find("pam_acct_mgmt", account) && library.find("pam_end", end);
    }
};

// PAM's questions: the password for every prompt that hides what is typed, nothing
// else. PAM owns the answers and wipes them when it frees them.
int converse(int count, const pam_message** messages, pam_response** responses, void* data)
{
    const auto* password = static_cast<const std::string_view*>(data);
    auto* answers = static_cast<pam_response*>(std::calloc(std::size_t(count), sizeof(pam_response)));
    if (!answers)
        return PAM_BUF_ERR;
    for (int i = 0; i < count; ++i) {
        if (messages[i]->msg_style != PAM_PROMPT_ECHO_OFF)
            continue;
        auto* answer = static_cast<char*>(std::malloc(password->size() + 1));
        if (!answer) {
            for (int j = 0; j < i; ++j)
                if (answers[j].resp) {
                    explicit_bzero(answers[j].resp, password->size());
                    std::free(answers[j].resp);
                }
            std::free(answers);
            return PAM_BUF_ERR;
        }
        std::memcpy(answer, password->data(), password->size());
        answer[password->size()] = '\0';
        answers[i].resp = answer;
    }
    *responses = answers;
    return PAM_SUCCESS;
}

} // namespace

std::string defaultPasswordService()
{
    return access("/etc/pam.d/ombrivel", F_OK) == 0 ? "ombrivel" : "other";
}

bool passwordCheckAvailable()
{
    return lazyCalls<PamCalls>() != nullptr;
}

bool checkLoginPassword(std::string_view password, const std::string& service)
{
    const PamCalls* pam = lazyCalls<PamCalls>();
    // A password with a NUL in it would reach PAM cut short: refuse it rather than
    // check a different one.
    if (!pam || password.find('\0') != std::string_view::npos)
        return false;
    passwd entry{};
    passwd* user = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &user) != 0 || !user)
        return false;
    pam_conv conversation{converse, &password};
    pam_handle_t* handle = nullptr;
    if (pam->start(service.c_str(), user->pw_name, &conversation, &handle) != PAM_SUCCESS)
        return false;
    int status = pam->authenticate(handle, PAM_SILENT);
    if (status == PAM_SUCCESS)
        status = pam->account(handle, PAM_SILENT);
    pam->end(handle, status);
    return status == PAM_SUCCESS;
}

} // namespace ovl::platform
