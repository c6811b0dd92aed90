#pragma once

// The settings of the preloaded shim of tests/faults (FailingIo.cpp), which fails one kind of file
// call of a program run as a process.

#include <QProcessEnvironment>
#include <QString>

namespace rendo {

// What the shim fails: the call (write, fsync, rename, close), on paths holding a text, after
// that many counted calls succeeded; with errnoName (default ENOSPC) and, with all, every later
// counted call too.
struct FailingIo
{
    const char* call = "write";
    QString path;
    int after = 0;
    const char* errnoName = nullptr;
    bool all = false;
};

// Adds the shim (its library at shimPath) and its settings to env.
inline void AddFailingIo(QProcessEnvironment& env, const char* shimPath, const FailingIo& fault)
{
    env.insert(QStringLiteral("LD_PRELOAD"), QString::fromLocal8Bit(shimPath));
    env.insert(QStringLiteral("RENDO_FAIL_CALL"), QString::fromLatin1(fault.call));
    env.insert(QStringLiteral("RENDO_FAIL_PATH"), fault.path);
    env.insert(QStringLiteral("RENDO_FAIL_AFTER"), QString::number(fault.after));
    if (fault.errnoName) {
        env.insert(QStringLiteral("RENDO_FAIL_ERRNO"), QString::fromLatin1(fault.errnoName));
    }
    if (fault.all) {
        env.insert(QStringLiteral("RENDO_FAIL_ALL"), QStringLiteral("1"));
    }
    // The shim comes before the sanitizer's runtime in a sanitized build.
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
}

} // namespace rendo
