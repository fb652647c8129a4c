/*
 * Checks copying text and HTML through the system clipboard, including a big copy built line by
 * line between BigClipboardBegin and BigClipboardEnd. The fixture puts a known text on the
 * clipboard first, so a call that must change nothing can be told from one that clears it.
 */
#include "foundation/clipboard.h"
#include "tests/support/program_test.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

class ClipboardTest : public ProgramTest {
protected:
    ClipboardTest() { QGuiApplication::clipboard()->setText("before"); }
};

TEST_F(ClipboardTest, TextGoesOnAndComesBackWithoutItsZero)
{
    // Setting an empty text is ignored and does not clear the clipboard.
    SetClipboardText("");
    EXPECT_EQ(GetClipboardText(), "before");
    SetClipboardText("one line");
    EXPECT_EQ(GetClipboardText(), "one line");
    EXPECT_TRUE(ClipboardHasFormat("text/plain"));

    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(GetClipboardText(), "");
}

TEST_F(ClipboardTest, ABigCopyPutsItsLinesOnTheClipboardUnlessCancelled)
{
    BigClipboardBegin();
    BigClipboardAddLine("a;b", false);
    BigClipboardEnd(true);
    EXPECT_EQ(GetClipboardText(), "before");

    BigClipboardBegin();
    BigClipboardAddLine("Name;Email", false);
    BigClipboardAddLine("Anna;anna@example.com", false);
    // The flag marks the last line, which gets no line break after it; the others end in CR LF.
    BigClipboardAddLine("Björn;bjorn@example.com", true);
    BigClipboardEnd(false);
    EXPECT_EQ(GetClipboardText(), "Name;Email\r\nAnna;anna@example.com\r\nBjörn;bjorn@example.com");

    // Lines added after the end belong to no copy.
    BigClipboardAddLine("stray", true);
    BigClipboardEnd(false);
    EXPECT_EQ(GetClipboardText(), "Name;Email\r\nAnna;anna@example.com\r\nBjörn;bjorn@example.com");
}

TEST_F(ClipboardTest, HtmlComesWithADescriptionHeaderWhoseOffsetsFindTheFragment)
{
    EXPECT_EQ(GetClipboardHtml(), "");
    auto* content = new QMimeData;
    content->setHtml("<b>Grüße</b> aus Köln");
    // The clipboard takes ownership of the object, so the test must not delete it.
    QGuiApplication::clipboard()->setMimeData(content);
    EXPECT_TRUE(ClipboardHasFormat(kHtmlClipboardFormat));

    const QString html = GetClipboardHtml();
    EXPECT_TRUE(html.startsWith("Version:0.9\r\nStartHTML:")) << html;
    EXPECT_EQ(HtmlClipboardFragment(html), "<b>Grüße</b> aus Köln");

    // The offsets count UTF-8 bytes, not characters: ü, ß and ö take two bytes each, so positions
    // in the string would fall short.
    const QByteArray bytes = html.toUtf8();
    const qsizetype startHtml = html.section("StartHTML:", 1).left(10).toLongLong();
    const qsizetype endHtml = html.section("EndHTML:", 1).left(10).toLongLong();
    EXPECT_TRUE(bytes.mid(startHtml).startsWith("<html>"));
    EXPECT_EQ(endHtml, bytes.size());
}
