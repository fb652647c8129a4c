#pragma once

#include <QString>

#include <atomic>

class TPVStream;

// Fetches a picture, or any file, from an HTTP, HTTPS or FTP address into one of the library's streams.
//
// Decisions:
// - TLS certificates and host names are always checked: against the system's certificate store, or against the
//   certificate authorities of the global settings' DownloadCAFile when that is set. There is no way to switch the
//   check off; a server that cannot be checked is a failed download.
// - Redirects are followed, at most kMaxDownloadRedirects of them, and only to HTTP, HTTPS or FTP addresses.
// - A proxy may ask for any of the usual log-ons; its password goes to it alone, and never into the failure's text.
// - An empty proxy address leaves the choice to the environment's proxy variables, as other programs of the desktop do.
// - The transfer waits at most kDownloadConnectSeconds for a connection and kDownloadStallSeconds for the next byte;
//   a large file may take as long as it needs while bytes keep coming.
// - The abort flag is looked at every 50 ms and whenever data arrive, so another thread stops a transfer at once. On
//   the program's main thread the wait also lets the window's events through, so that a button there can set it.

/// The most redirects a download follows.
inline constexpr long kMaxDownloadRedirects = 10;
inline constexpr long kDownloadConnectSeconds = 30;
inline constexpr long kDownloadStallSeconds = 60;

/// What to download, and how to reach it.
struct TPVDownloadRequest {
    QString Url;           ///< http://, https:// or ftp://
    QString ProxyAddress;  ///< "host:port", or a proxy URL such as "http://host:port"; empty: the environment decides.
    QString ProxyUser;     ///< Empty for a proxy without log-on.
    QString ProxyPassword;
    /// Set from any thread to stop the download; null when nobody stops it.
    const std::atomic<bool>* Aborting = nullptr;
};

/// Writes the body found at the address to the stream from its position. False when the download failed, was stopped
/// or the stream did not take every byte; failure then says why (it is emptied on success). What arrived before a
/// failure stays in the stream.
bool DownloadURLToStream(const TPVDownloadRequest& request, TPVStream& stream, QString& failure);
