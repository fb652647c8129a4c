#pragma once

#include <QString>
#include <QStringList>

// What the parameters of a start, of a hand-over from a later start, or a dropped file ask the program to do.

/// The first three parameters as the dispatcher sees them; missing ones are empty.
struct StartParameters {
    QString P1;
    QString P2;
    QString P3;

    /// Parameters 1 to 3 of a list.
    static StartParameters FromList(const QStringList& parameters);
    /// One of the three is this switch, ignoring case.
    bool Has(QStringView switchText) const;
};

/// The value of a parameter of the form switch + value, such as "/IMPORT:" + file, in value: the first of P1 to P3
/// that begins with the switch gives it. True when the value names an existing file or, with isFolder, a folder that
/// holds a list; a missing one is reported to the user.
bool GetParamValue(QStringView switchText, const StartParameters& parameters, bool isFolder, QString& value);

/// Does what the parameters ask: an import, one of the first parameter's switches, going to the tray, or opening the
/// file that the first parameter names.
void ProcessParams(const StartParameters& parameters);

/// Opens a file by its extension: a web-form test, a member list to import, or a message. Others are ignored.
void OpenFileByExtension(const QString& fileName);

/// Files dropped on the main window: the first is opened by its extension, the others are ignored.
void OpenDroppedFiles(const QStringList& fileNames);
