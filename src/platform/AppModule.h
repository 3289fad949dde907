#pragma once

#include <QFunctionPointer>
#include <QString>

// What the loaders of the app's own modules (capture, network) share: where a module is found, and
// the load of its one entry with a version check. A module never goes once loaded: the objects it
// makes live as long as their owners do.
namespace platform {

// Next to the program when it is there, else where the build put it.
[[nodiscard]] QString moduleFile(const QString& fileName, const QString& buildPath);

// Loads the file and asks its entry (`Backend* entry(int version)`, extern "C") for the backend of
// this version; none, with why in `error`, when the file cannot be loaded, has no such entry (it is
// no `kind` module) or turns the version down.
template <typename Backend>
[[nodiscard]] Backend* loadModuleBackend(
    const QString& file, const char* entryName, int version, const QString& kind, QString& error);

namespace detail {
// The entry, once the file is loaded and has it; none, with why in `error`. `loaded` is the file's name
// as loaded.
QFunctionPointer resolveModuleEntry(
    const QString& file, const char* entryName, const QString& kind, QString& loaded, QString& error);
QString otherVersionError(const QString& loaded, int version);
} // namespace detail

template <typename Backend>
Backend* loadModuleBackend(const QString& file, const char* entryName, int version, const QString& kind, QString& error)
{
    QString loaded;
    const QFunctionPointer entry = detail::resolveModuleEntry(file, entryName, kind, loaded, error);
    if (!entry)
        return nullptr;
    Backend* backend = reinterpret_cast<Backend* (*)(int)>(entry)(version);
    if (!backend)
        error = detail::otherVersionError(loaded, version);
    return backend;
}

} // namespace platform
