// Switching the mode on takes an administrator. Switching it off takes only its password.
#include "kernel/syscall/account.h"

#include "base/bounded.h"
#include "base/password.h"
#include "base/utf8.h"
#include "kernel/education.h"
#include "kernel/syscall/caller.h"
#include "kernel/users.h"

namespace kernel::syscall {
namespace {

bool caller_is_administrator() {
    const auto session = users::current_session();
    return caller_uid() == users::ROOT_UID || (session && session->admin && session->uid == caller_uid());
}

} // namespace

SysResult sys_account(AccountOperation operation, UserText password, UserOut<ErrorText> error) {
    const bool enabling = operation == AccountOperation::EnableEducation;
    if (!enabling && operation != AccountOperation::DisableEducation)
        return std::unexpected(Errno::Invalid);
    TRY(permit(!enabling || caller_is_administrator()));

    const std::string secret = TRY(password.read(base::MAX_PASSWORD_BYTES));
    const auto switched = enabling ? education::enable(secret) : education::disable(secret, caller_uid());
    if (switched)
        return 0;

    // A field of a fixed size, as the record gives it.
    ErrorText text{};
    std::ranges::copy(base::cut_visibly(switched.error(), text.size()), text.begin());
    TRY(error.write(text));
    return std::unexpected(Errno::Invalid);
}

} // namespace kernel::syscall
