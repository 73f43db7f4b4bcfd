#pragma once

#include <QFile>
#include <QString>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>
#include <vector>

// For as long as it exists, the calling thread, and the threads it starts meanwhile, are held to
// the permission bits of files as any user is, also when the tests run as root: it sets the
// given files' permissions, gives up the capabilities that override permissions, and takes both
// back when it goes.
class ScopedPermissionChecks
{
public:
    explicit ScopedPermissionChecks(std::vector<std::pair<QString, QFile::Permissions>> files)
    {
        for (auto &[path, permissions] : files) {
            m_restored.emplace_back(path, QFile::permissions(path));
            QFile::setPermissions(path, permissions);
        }
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_reduced = syscall(SYS_capset, &m_header, reduced) == 0;
    }

    ~ScopedPermissionChecks()
    {
        if (m_reduced)
            syscall(SYS_capset, &m_header, m_saved);
        for (auto it = m_restored.rbegin(); it != m_restored.rend(); ++it)
            QFile::setPermissions(it->first, it->second);
    }

    ScopedPermissionChecks(const ScopedPermissionChecks &) = delete;
    ScopedPermissionChecks &operator=(const ScopedPermissionChecks &) = delete;

private:
    __user_cap_header_struct m_header {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2] {};
    bool m_reduced = false;
    std::vector<std::pair<QString, QFile::Permissions>> m_restored;
};

// Read and search only, for the owner.
inline constexpr QFile::Permissions kReadOnlyFolder
    = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser;
inline constexpr QFile::Permissions kReadOnlyFile = QFile::ReadOwner | QFile::ReadUser;
