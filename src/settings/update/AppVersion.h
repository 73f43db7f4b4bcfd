#pragma once

#include <QList>
#include <QString>

// The running version: the project version the build was made with.
QString currentAppVersion();

// A version's numeric components: the pieces between dots (empty pieces dropped), each read
// from its leading digits (0 when it has none or they do not fit); [0] when there is no piece.
QList<qint64> parseVersionComponents(const QString &version);

// Whether version is newer than current, component by component, a missing one counting as 0.
bool isVersionNewerThan(const QString &version, const QString &current);
