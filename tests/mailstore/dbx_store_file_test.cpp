#include "mailstore/dbx_store_file.h"
#include "tests/support/address_book_files.h"
#include "tests/support/program_test.h"

#include <functional>

namespace {

class DbxStoreFileTest : public ProgramTest {};

// The tags that the records use.
constexpr quint8 kName = 2, kFileName = 3, kId = 128, kParentId = 129;
constexpr quint8 kTextOffset = 4, kSenderName = 13, kSenderAddress = 14, kRecipients = 19, kTextPosition = 132;

QByteArray LongText()
{
    QByteArray text = "From: Ann Lee <ann@example.org>\r\nTo: club@example.org\r\n\r\n";
    for (int i = 0; i < 40; ++i)
        text += "Line " + QByteArray::number(i) + ": write to bob" + QByteArray::number(i) + "@example.net\r\n";
    return text;
}

/// A folder's store of three messages under a root node with two child nodes, the way a grown tree is linked:
/// the root names a node at +12 and one at +8, and its entries have children of their own.
struct MessageStore {
    DbxWriter writer;
    quint32 root = 0;
    quint32 firstNode = 0;  ///< At the root's +12.
    quint32 nextNode = 0;   ///< At the root's +8.
    quint32 longText = 0;
    quint32 bob = 0;
    quint32 badObject = 0;  ///< Set by a case that adds a damaged message.

    MessageStore()
    {
        longText = writer.AddText(LongText());
        const quint32 shortText = writer.AddText("Subject: hello\r\n\r\nReply to carl@example.com\r\n");
        const quint32 first =
            writer.AddObject({DbxText(kSenderName, "Ann Lee"), DbxText(kSenderAddress, "ann@example.org"),
                              DbxText(kRecipients, "club@example.org"), DbxNumber(kTextPosition, longText)});
        const quint32 second =
            writer.AddObject({DbxText(kSenderName, "Bob"), DbxText(kSenderAddress, "bob@example.net"),
                              DbxText(kRecipients, "a@example.org;b@example.org"), DbxNumber(kTextOffset, shortText)});
        const quint32 third = writer.AddObject({DbxText(kSenderAddress, "carl@example.com")});
        firstNode = writer.AddNode({{first, 0}});
        nextNode = writer.AddNode({{second, 0}});
        root = writer.AddNode({{third, 0}}, nextNode, firstNode);
        writer.SetRoot(root);
    }

    QStringList Senders(DbxStoreFile& file) const
    {
        file.SetData(writer.Bytes());
        QStringList senders;
        for (const Toe5_MessageInfo& message : file.Messages())
            senders.append(message.SenderAddress);
        return senders;
    }
};

TEST_F(DbxStoreFileTest, ReadsTheMessagesInTheTreesOrderWithTheirWholeText)
{
    MessageStore store;
    DbxStoreFile file;
    ASSERT_TRUE(file.Open(WriteFile("Club.dbx", store.writer.Bytes())));
    const QList<Toe5_MessageInfo> messages = file.Messages();
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(file.SkippedCount(), 0);

    EXPECT_EQ(messages[0].SenderName, "Ann Lee");
    EXPECT_EQ(messages[0].SenderAddress, "ann@example.org");
    EXPECT_EQ(messages[0].Recipients, "club@example.org");
    EXPECT_EQ(file.MessageText(messages[0]), LongText());
    EXPECT_GT(LongText().size(), 1024);

    EXPECT_EQ(messages[1].SenderName, "Bob");
    EXPECT_EQ(messages[1].Recipients, "a@example.org;b@example.org");
    EXPECT_EQ(file.MessageText(messages[1]), "Subject: hello\r\n\r\nReply to carl@example.com\r\n");

    EXPECT_EQ(messages[2].SenderAddress, "carl@example.com");
    EXPECT_EQ(messages[2].SenderName, "");
    EXPECT_EQ(file.MessageText(messages[2]), "");

    EXPECT_FALSE(file.Open(Path("missing.dbx")));
    EXPECT_FALSE(file.ErrorText().isEmpty());
}

TEST_F(DbxStoreFileTest, ReadsTheFolderListWithTheFoldersThatNameAStoreFile)
{
    DbxWriter writer;
    const quint32 inbox = writer.AddObject(
        {DbxNumber(kId, 1), DbxNumber(kParentId, 0), DbxText(kName, "Inbox"), DbxText(kFileName, "Inbox.dbx")});
    const quint32 other = writer.AddObject({DbxNumber(kId, 9), DbxText(kName, "Not a folder")});
    const quint32 club = writer.AddObject(
        {DbxNumber(kId, 7), DbxNumber(kParentId, 1), DbxText(kName, "Club \xe9t\xe9"), DbxText(kFileName, "Club.dbx")});
    const quint32 local = writer.AddObject({DbxNumber(kId, 2), DbxText(kName, "Local Folders"), DbxNumber(6, 1)});
    writer.SetRoot(writer.AddNode({{inbox, 0}, {other, 0}, {club, writer.AddNode({{local, 0}})}}));

    DbxStoreFile file;
    file.SetData(writer.Bytes());
    const QList<Toe5_FolderInfo> folders = file.Folders();
    ASSERT_EQ(folders.size(), 3);
    EXPECT_EQ(folders[0].Name, "Inbox");
    EXPECT_EQ(folders[0].FileName, "Inbox.dbx");
    EXPECT_EQ(folders[0].Id, 1u);
    // A text that is no UTF-8 is in the code page that wrote it.
    EXPECT_EQ(folders[1].Name, QString::fromLatin1("Club \xe9t\xe9"));
    EXPECT_EQ(folders[1].FileName, "Club.dbx");
    EXPECT_EQ(folders[1].ParentId, 1u);
    EXPECT_EQ(folders[2].Name, "Local Folders");
    EXPECT_EQ(folders[2].FileName, "");
}

// Each case damages a sound store in one way; the rest of the file is still read.
TEST_F(DbxStoreFileTest, ADamagedTreeOrObjectIsSkippedAndTheRestRead)
{
    const struct {
        const char* damage;
        std::function<void(MessageStore&)> apply;
        QStringList senders;
    } cases[] = {
        {"nothing", [](MessageStore&) {}, {"ann@example.org", "bob@example.net", "carl@example.com"}},
        {"a node that names itself wrongly, skipped with its entries",
         [](MessageStore& s) { s.writer.Put(s.firstNode, s.firstNode + 4); },
         {"bob@example.net", "carl@example.com"}},
        {"a child that leads back to the root",
         [](MessageStore& s) { s.writer.Put(s.nextNode + 24 + 4, s.root); },
         {"ann@example.org", "bob@example.net", "carl@example.com"}},
        {"two nodes that name each other",
         [](MessageStore& s) {
             s.writer.Put(s.firstNode + 12, s.nextNode);
             s.writer.Put(s.nextNode + 12, s.firstNode);
         },
         {"bob@example.net", "ann@example.org", "carl@example.com"}},
        {"an entry count far past the end of the file",
         [](MessageStore& s) { s.writer.Put(s.root + 16, 0xFFFFFF00); },
         {"ann@example.org", "bob@example.net", "carl@example.com"}},
        {"node positions past the end of the file",
         [](MessageStore& s) {
             s.writer.Put(s.root + 8, 0xFFFFFFF0);
             s.writer.Put(s.root + 24 + 4, 0x7FFFFFFF);
         },
         {"ann@example.org", "carl@example.com"}},
        {"an object whose length runs past the end",
         [](MessageStore& s) {
             s.badObject = s.writer.AddObject({DbxText(kSenderAddress, "lost@example.org")});
             s.writer.Put(s.badObject + 4, 0xFFFFFFF0);
             s.writer.Put(s.nextNode + 24 + 4, s.writer.AddNode({{s.badObject, 0}}));
         },
         {"ann@example.org", "bob@example.net", "carl@example.com"}},
        {"an object with more index entries than its length holds",
         [](MessageStore& s) {
             s.badObject = s.writer.AddObject({DbxText(kSenderAddress, "lost@example.org")});
             s.writer.Put(s.badObject + 8, 0x00FF0000);
             s.writer.Put(s.nextNode + 24 + 4, s.writer.AddNode({{s.badObject, 0}}));
         },
         {"ann@example.org", "bob@example.net", "carl@example.com"}},
        {"an object position past the end",
         [](MessageStore& s) { s.writer.Put(s.nextNode + 24, 0xFFFFFFFC); },
         {"ann@example.org", "carl@example.com"}},
        {"a text offset past the data block, which empties that text",
         [](MessageStore& s) {
             s.badObject =
                 s.writer.AddObject({DbxText(kSenderName, "Dan"), DbxText(kSenderAddress, "dan@example.org")});
             s.writer.Put(s.badObject + 12, (0xFFFFFFu << 8) | kSenderAddress);
             s.writer.Put(s.nextNode + 24 + 4, s.writer.AddNode({{s.badObject, 0}}));
         },
         {"ann@example.org", "bob@example.net", "", "carl@example.com"}},
        {"two entries that name the same object, which is read once",
         [](MessageStore& s) { s.writer.Put(s.root + 24, s.bob); },
         {"ann@example.org", "bob@example.net"}},
        {"no items counted in the header", [](MessageStore& s) { s.writer.Put(196, 0); }, {}},
        {"a first node past the end", [](MessageStore& s) { s.writer.SetRoot(0xFFFFFFFF); }, {}},
    };
    for (const auto& [damage, apply, senders] : cases) {
        MessageStore store;
        apply(store);
        DbxStoreFile file;
        EXPECT_EQ(store.Senders(file), senders) << damage;
    }

    // A file cut short inside its header holds nothing.
    DbxStoreFile file;
    file.SetData(MessageStore().writer.Bytes().left(100));
    EXPECT_TRUE(file.Messages().isEmpty());
}

TEST_F(DbxStoreFileTest, ADamagedTextChainEndsTheTextWithWhatCameBefore)
{
    const QByteArray whole = LongText();
    const struct {
        const char* damage;
        std::function<void(DbxWriter&, const QList<quint32>&)> apply;
        QByteArray text;
    } cases[] = {
        {"the last block leads back to the first",
         [](DbxWriter& w, const QList<quint32>& blocks) { w.Put(blocks.last() + 12, blocks.first()); }, whole},
        {"a block leads to itself",
         [](DbxWriter& w, const QList<quint32>& blocks) { w.Put(blocks[1] + 12, blocks[1]); }, whole.left(1024)},
        {"a next block past the end",
         [](DbxWriter& w, const QList<quint32>& blocks) { w.Put(blocks[0] + 12, 0xFFFFFF00); }, whole.left(512)},
        {"a block that names itself wrongly", [](DbxWriter& w, const QList<quint32>& blocks) { w.Put(blocks[1], 4); },
         whole.left(512)},
        {"a block that claims more bytes than a block holds",
         [](DbxWriter& w, const QList<quint32>& blocks) { w.Put(blocks[1] + 8, 0xFFFFFFFF); }, whole.left(512)},
    };
    for (const auto& [damage, apply, text] : cases) {
        MessageStore store;
        // The blocks of the long text are the first that the store wrote.
        DbxWriter blocksOnly;
        blocksOnly.AddText(whole);
        QList<quint32> blocks = blocksOnly.LastTextBlocks();
        apply(store.writer, blocks);
        DbxStoreFile file;
        file.SetData(store.writer.Bytes());
        const QList<Toe5_MessageInfo> messages = file.Messages();
        ASSERT_EQ(messages.size(), 3) << damage;
        EXPECT_EQ(file.MessageText(messages[0]), text) << damage;
        EXPECT_EQ(file.MessageText(messages[1]), "Subject: hello\r\n\r\nReply to carl@example.com\r\n") << damage;
    }
}

}  // namespace
