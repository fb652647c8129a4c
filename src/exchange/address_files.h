#pragma once

#include "exchange/exchange_host.h"

#include <QString>
#include <QStringList>

// Collecting the e-mail addresses found anywhere in unformatted text files, for the "Retrieve Addresses from
// Files/Folders" wizard. Saved web-form submissions found among the files are processed instead.

/// The file kinds that the wizard offers; the index of the chosen kind is remembered.
inline constexpr const char* kScanFolderFilter =
    "Text Files (*.txt)|*.txt|HTML Files (*.htm,*.html)|*.htm;*.html|Web Form Message Files (*.formtxt)|*.formtxt|"
    "XML Files (*.xml)|*.xml|All files (*.*)|*.*";

/// The wizard's last choices, in the section RetrieveFromFolders of Settings.ini.
struct RetrieveFromFoldersSettings {
    QString FileText;
    QString FolderText;
    int FolderMask = 0;
    bool LoadFromFile = true;

    /// Errors are ignored: what cannot be read keeps its default.
    void Load();
    void Save() const;
};

/// The files of a folder (not of its sub-folders), as full paths, whose extension matches the kind at the index of
/// the filter.
QStringList ListScanFiles(const QString& folder, int filterIndex);

struct AddressScan {
    QStringList Files;
    bool FolderMode = false;  ///< Shows the progress of each file.
};

struct AddressScanResult {
    QStringList Addresses;  ///< Sorted, each once ignoring case.
    int WebFormMessages = 0;
    bool Stopped = false;  ///< The user cancelled, or chose to stop after an error.
};

/// Reads each file: a web-form submission is processed with the default schema, any other file gives the addresses
/// and member references found in its text.
AddressScanResult ScanFilesForAddresses(const AddressScan& scan);

/// Steps 3 on of the wizard for the choice made in its first step: reads the files, hands the addresses found to
/// the address-processing step (ExchangeHost::ProcessAddresses) or tells what was found. False when the folder holds
/// no file of the kind, so that the choice is offered again.
bool RetrieveAddressesFromChoice(ExchangeHost& host, const RetrieveFromFoldersSettings& choice);
