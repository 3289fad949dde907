/*
 * Picks the path of a module, loads it and looks up its entry, reporting failures as text through
 * the caller's strings.
 */
#include "platform/AppModule.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

using namespace Qt::StringLiterals;

namespace platform {

QString moduleFile(const QString& fileName, const QString& buildPath)
{
    const QString besideProgram = QCoreApplication::applicationDirPath() + u'/' + fileName;
    // The build path is returned unchecked; a missing file shows only when it is loaded.
    return QFileInfo::exists(besideProgram) ? besideProgram : buildPath;
}

QFunctionPointer detail::resolveModuleEntry(
    const QString& file, const char* entryName, const QString& kind, QString& loaded, QString& error)
{
    // QLibrary's destructor does not unload, so the entry stays callable after this local is gone.
    QLibrary library(file);
    if (!library.load()) {
        error = library.errorString();
        return nullptr;
    }
    // Filled before the lookup, because both later error texts name the file.
    loaded = library.fileName();
    const QFunctionPointer entry = library.resolve(entryName);
    if (!entry)
        error = u"%1 is no %2 module: %3"_s.arg(loaded, kind, library.errorString());
    return entry;
}

QString detail::otherVersionError(const QString& loaded, int version)
{
    return u"%1 was built for other interfaces than version %2"_s.arg(loaded).arg(version);
}

} // namespace platform
