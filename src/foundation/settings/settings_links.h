#pragma once

#include <QString>

// What the effective values of the settings need from the layers above. Each is reached through Instance<>() and
// filled in at start-up by the layer that knows the answer; the defaults here are the right answers while nothing
// is connected: no retrieval accounts, no open list, no mail program.

/// The retrieval accounts of the incoming mail.
class RetrievalAccountsInfo {
public:
    virtual ~RetrievalAccountsInfo() = default;
    /// An enabled retrieval account retrieves by POP3, so nobody is there to answer a question about a request.
    virtual bool HasEnabledPopAccount() const { return false; }
};

/// The group names that the open list keeps at hand.
class OpenListGroupNames {
public:
    virtual ~OpenListGroupNames() = default;
    /// The first name of the cached list of groups, in name order; empty while no list is open or it has no group.
    virtual QString FirstCachedGroupName() const { return {}; }
};

/// Where stationery for messages is found when the settings name no folder.
class StationeryFolders {
public:
    virtual ~StationeryFolders() = default;
    /// The stationery folder that the system shares between mail programs, as the system registry names it; empty
    /// when there is none.
    virtual QString SharedStationeryFolder() const;
    /// The stationery shipped with the program.
    virtual QString OwnStationeryFolder() const;
};

/// The installed mail program.
class MailProgramInfo {
public:
    virtual ~MailProgramInfo() = default;
    /// The installed mail program is a 64-bit build, which its extended messaging interface does not serve.
    virtual bool OutlookIs64Bit() const { return false; }
};
