#pragma once

#include "incoming/retrieval_account.h"

#include <QList>
#include <QString>

/// One listed account as a control or menu shows it.
struct RetrievalAccountItem {
    QString Text;
    int ImageIndex = -1;  ///< A picture of the main window's small toolbar images; -1 for none.
    bool Grey = false;
};

/// A choice of a menu of accounts: its caption and the account's ID.
struct RetrievalAccountChoice {
    QString Caption;
    int ID = 0;
    int ImageIndex = -1;
};

/// Every retrieval account: the ordinary accounts, checked one after another by each run, the account of members'
/// posts and the account of the auto-responder rules. The program has one, reached by Instance<>(), stored in
/// Accounts.ini beside the sending profiles, whose keys it never touches.
class TRetrievalAccounts {
public:
    TRetrievalAccount MemberSendingAccount;  ///< Its Enabled flag switches member sending to this account.
    TRetrievalAccount AutoRespondersAccount;
    int PopMaxMessageSize = 0;  ///< Kilobytes; larger POP messages are skipped. 0 for no limit.
    bool POPShowConnectionErrors = true;
    bool OutlookShowConnectionErrors = true;
    int PopTimeOut = 30;  ///< Seconds.

    TRetrievalAccounts();

    /// No listed account; default special accounts, member sending off.
    void Clear();
    int Add(const TRetrievalAccount& account);
    TRetrievalAccount GetAccount(int index) const;
    void SetAccount(int index, const TRetrievalAccount& account);
    void Delete(int index);
    bool MoveUp(int index);
    bool MoveDown(int index);
    int Count() const { return int(m_accounts.size()); }
    int EnabledCount() const;
    bool AccountEnabled(int index) const;
    void SetAccountEnabled(int index, bool enabled);

    /// The first enabled listed account, else the first; a fresh default account when there is none.
    TRetrievalAccount GetDefaultAccount() const;
    /// Overwrites the account that GetDefaultAccount gives, or appends to an empty list.
    void SetDefaultAccount(const TRetrievalAccount& account);
    bool GetMemberSendingEnabled() const { return MemberSendingAccount.Enabled; }
    void SetMemberSendingEnabled(bool enabled) { MemberSendingAccount.Enabled = enabled; }

    /// The first listed account with the ID; -1 for an ID of 0 or below or one that no listed account has.
    int IndexOfID(int id) const;
    bool ContainsAccountID(int id) const { return IndexOfID(id) >= 0; }
    /// Also finds the two special accounts. A default account when none has the ID.
    bool FindAccountByID(int id, TRetrievalAccount& account) const;
    bool UpdateAccountByID(int id, const TRetrievalAccount& account);
    /// An enabled listed account retrieves by POP3.
    bool HasEnabledPopAccount() const;
    /// A listed account with another ID reads the same mail.
    bool DuplicateSourceExists(const TRetrievalAccount& account) const;

    struct AccountInfo {
        bool Found = false;
        QString Name;
        bool Enabled = true;
        int Method = int(RetrievalMethod::OutlookFolder);
    };
    /// Found only for a listed account. A special account's details are given too, unless listedOnly.
    AccountInfo GetAccountInfo(int id, bool listedOnly);

    /// "None", the one enabled account's name, or the number of enabled accounts.
    QString GetSummaryText() const;
    /// A time-out below 5 seconds is first set back to 30.
    int GetPopTimeOutMS();

    /// False, with nothing read, when the file has no account count: older settings are then converted instead.
    bool LoadFromFile(const QString& fileName);
    bool SaveToFile(const QString& fileName);
    /// Converts the single-account settings of older versions, when Settings.ini has them.
    void LoadLegacySettings(const IniFile& settings);

    /// How a control item, whose text is an account's ID, is shown.
    RetrievalAccountItem DescribeAccountItem(const QString& itemText, bool controlEnabled);
    /// The listed accounts of the method (0 for all) but the one with leaveOutId, for a menu.
    QList<RetrievalAccountChoice> AccountChoices(int method, int leaveOutId) const;

private:
    void ClearCache() { m_cache = {}; }
    void ReadAccounts(const IniFile& ini, int count);

    QList<TRetrievalAccount> m_accounts;
    struct Cache {
        int ID = 0;  ///< 0 when empty.
        int Index = -1;
        AccountInfo Info;
    } m_cache;
};
