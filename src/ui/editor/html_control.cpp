/*
 * Hosts a web engine view as an HTML editor and keeps a local mirror of the document, so that
 * getters can answer synchronously. Commands travel as script calls through Private::Command and
 * Run; their answers, and the mirrors fetched after a notice from the bridge, land in ApplyMirror,
 * which refreshes the fields and emits signals. Getters of document state first go through Sync,
 * which runs a nested event loop while calls are outstanding; signals raised meanwhile are
 * deferred. The engine is created at first use, and commands given while a document loads are
 * queued. PrepareHtmlEngine has to run before the application object exists.
 */
#include "ui/editor/html_control.h"

#include "foundation/debug_log.h"
#include "foundation/html_text.h"
#include "ui/editor/html_documents.h"
#include "ui/editor/html_marks.h"
#include "ui/editor/html_picture_dialog.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMimeData>
#include <QMimeDatabase>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPainter>
#include <QPointer>
#include <QPolygon>
#include <QPrinter>
#include <QSaveFile>
#include <QSet>
#include <QTimer>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <unistd.h>

#include <cmath>
#include <optional>

// Q_INIT_RESOURCE cannot be expanded inside a namespace, which is why this helper stands outside
// the anonymous one. Resources linked in from a static library may stay unregistered without such
// a call, and the editing script's path would then not open.
static void LoadEditingScriptResource()
{
    Q_INIT_RESOURCE(html_control);
}

namespace {

// The longest that Sync and CallNow wait for the script. When it runs out, a getter returns the
// mirror as it stands and CallNow returns an invalid value. Snapshot bounds its whole series of
// pictures by it too.
constexpr int kReadTimeoutMs = 3000;
// When it runs out, Print gives up without sending anything to the printer.
constexpr int kLoadTimeoutMs = 20000;
constexpr int kPrintTimeoutMs = 120000;

// The fragment that a clipboard's HTML stands for: between its fragment marks, or its body.
QString ClipboardFragment(const QString& html)
{
    // The 20 below is the length of the start mark, so the cut begins right behind it. With the
    // start mark at 0 and the end mark at 22, mid(20, 2) returns the two characters between them.
    const qsizetype start = html.indexOf(QLatin1String("<!--StartFragment-->"));
    const qsizetype end = html.indexOf(QLatin1String("<!--EndFragment-->"));
    if (start >= 0 && end > start)
        return html.mid(start + 20, end - start - 20);
    const qsizetype body = FindTextAnyCase(u"<body", html);
    if (body < 0)
        return html;
    // With the body tag at 0, its bracket closing at 5 and the closing tag at 8, mid(6, 2) returns
    // the two characters between. Without a closing tag the rest of the text is taken.
    const qsizetype open = html.indexOf('>', body);
    const qsizetype close = FindTextAnyCase(u"</body", html, open);
    return html.mid(open + 1, (close < 0 ? html.size() : close) - open - 1);
}

// An empty name counts as UTF-8, so a document that declares no character set is saved in it. Case
// and surrounding blanks do not matter: " UTF8 " passes.
bool IsUtf8(const QString& charSet)
{
    const QString name = charSet.trimmed().toLower();
    return name.isEmpty() || name == QLatin1String("utf-8") || name == QLatin1String("utf8");
}

}  // namespace

// Qt needs both the sharing attribute and custom URL schemes before the application object is
// constructed; set later, they have no proper effect. A value that the environment already gives
// for the variable is kept, whatever it is.
void PrepareHtmlEngine()
{
    // The engine's helper process cannot sandbox itself under the administrator; nobody else goes without it.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    RegisterDocumentScheme();
}

/// The channel object through which our script tells of what the user did.
class HtmlBridge : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Set by Create() once the bridge exists; a notice that finds no handler is dropped.
    std::function<void(const QString&, const QString&)> OnNotice;

    // Q_INVOKABLE is what makes the method callable through the web channel.
    Q_INVOKABLE void Notify(const QString& kind, const QString& data)
    {
        if (OnNotice)
            OnNotice(kind, data);
    }
};

// The engine objects, the mirror and the bookkeeping of calls. A non-null View is the test for
// whether the engine has been created; Page, Channel, Bridge and Marks are set along with it.
// Script calls go through Run(), which is where late answers are sorted out.
struct HtmlControl::Private {
    HtmlControl& q;
    explicit Private(HtmlControl& control) : q(control) {}

    // Callbacks and waits hold their own copy of this pointer. The destructor sets the value to
    // false, so they can learn that the control is gone without touching a member of it.
    std::shared_ptr<bool> Alive = std::make_shared<bool>(true);
    ResourceRules Rules;
    QWebEngineProfile* Profile = nullptr;
    QWebEngineView* View = nullptr;
    DocumentPage* Page = nullptr;
    QWebChannel* Channel = nullptr;
    HtmlBridge* Bridge = nullptr;
    MarkLayer* Marks = nullptr;
    // Turns null by itself when the engine deletes the widget, so HookInput() then takes the
    // successor for a new one.
    QPointer<QWidget> InputWidget;
    struct KeyAnswer {
        int Key;
        Qt::KeyboardModifiers Modifiers;
        bool Consumed;
    };
    std::optional<KeyAnswer> AskedKey;  ///< the owner's answer for the key that was offered as a shortcut
    QSet<int> TakenKeys;                ///< keys pressed that the engine did not see

    // The document.
    int Number = 0;      ///< the document's number in the rules
    int LastNumber = 0;  ///< the numbers given so far, to documents and to prints
    int Generation = 0;  ///< answers of an earlier document are dropped
    QString Base;
    QUrl Url;
    bool Loading = false;
    bool Ready = false;
    bool ReadOnly = false;
    bool Grid = false;
    int LoadedVersion = 0;  ///< the version of the document as loaded; a later one was edited
    QStringList Queued;     ///< calls made while the document was loading
    // Held here rather than in Queued, so that marks set during a load are sent once, by
    // DocumentLoaded().
    QList<WordRange> MarkRanges;

    // The mirror.
    int Version = 0;
    QString Source, Text, Title, CharSet;
    HtmlSelectionState Selection;
    HtmlPicture Picture;
    HtmlTableAttributes Table;
    HtmlCellAttributes Cell;
    QVariantMap Enabled;
    bool MergeRight = false, MergeDown = false;
    // The last selection, picture, table and undo state rolled into one value; SelectionChanged is
    // emitted when the next one differs.
    QVariant SelectionKey;

    // Calls under way.
    int Outstanding = 0;
    // 0 or 1: RequestMirror() starts no second call while one is under way, but sets MirrorDirty
    // instead.
    int MirrorCalls = 0;
    bool MirrorDirty = false;
    bool RectsCalled = false;
    // Set by a click notice and held until the next mirror is applied, so that the owner can read
    // the picture when PictureClicked arrives.
    bool PictureClicked = false;
    // How many WaitFor() calls are nested at the moment; above zero, Emit() stores signals in
    // Deferred.
    int WaitDepth = 0;
    QList<std::function<void()>> Deferred;

    void Create();
    void LoadDocument(const QByteArray& bytes, const QByteArray& contentType, const QString& baseFolder);
    void DocumentLoaded(bool ok);
    void HookInput();

    void Run(const QString& script, std::function<void(const QVariant&)> done);
    void Command(const char* name, const QJsonArray& arguments = {});
    void RequestMirror();
    void RequestRects();
    void ApplyMirror(const QVariantMap& mirror);
    void ApplySelection(const QVariantMap& mirror);
    void Notice(const QString& kind, const QString& data);

    // Loading counts as busy, so a getter called right after LoadHtml() waits for the new document
    // instead of returning the fields that LoadDocument() has just emptied.
    bool Busy() const { return View && (Loading || Outstanding > 0 || MirrorDirty); }
    // The outcome of the wait is ignored: after a timeout the caller reads the mirror as last
    // filled. Because the wait processes events, timers and engine callbacks can run inside an
    // innocent-looking getter.
    void Sync()
    {
        if (Busy())
            q.WaitForMirror(kReadTimeoutMs);
    }
    bool WaitFor(const std::function<bool()>& condition, int timeoutMs);
    void Emit(std::function<void()> signal);
    void FlushDeferred();
    QVariant CallNow(const char* name, const QJsonArray& arguments);
};

// Returns at once when the view exists, so LoadDocument() may call it unconditionally. Ownership
// runs from View to Page to Channel to Bridge, with Marks a child of View too, so deleting View
// takes them along; Profile belongs to the control.
void HtmlControl::Private::Create()
{
    if (View)
        return;
    RegisterDocumentScheme();
    LoadEditingScriptResource();

    Profile = new QWebEngineProfile(&q);  // off the record: nothing of a document is kept on disk
    Profile->setSpellCheckEnabled(false);
    Profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    Profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    Profile->installUrlSchemeHandler(kScheme, new DocumentScheme(Rules, Profile));

    View = new QWebEngineView(&q);
    View->setObjectName(QStringLiteral("HtmlView"));
    View->setContextMenuPolicy(Qt::CustomContextMenu);
    Page = new DocumentPage(Profile, View);
    Page->setUrlRequestInterceptor(new RequestGuard(Rules, Page));

    Channel = new QWebChannel(Page);
    Bridge = new HtmlBridge(Channel);
    Bridge->OnNotice = [this](const QString& kind, const QString& data) { Notice(kind, data); };
    Channel->registerObject(QStringLiteral("bridge"), Bridge);
    // The bridge lives in the same script world as the editing script. Scripts of the document
    // itself run in the main world and see neither of them.
    Page->setWebChannel(Channel, QWebEngineScript::ApplicationWorld);

    QFile channelScript(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QFile editingScript(QStringLiteral(":/editor/html_control.js"));
    channelScript.open(QIODevice::ReadOnly);
    editingScript.open(QIODevice::ReadOnly);
    QWebEngineScript script;
    script.setName(QStringLiteral("editing"));
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    // The script starts once the document's tree has been built, which comes before the
    // loadFinished signal on which DocumentLoaded() makes its first call to it.
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setRunsOnSubFrames(false);
    // The line break keeps the last line of the first script, should it end in a comment, from
    // swallowing the start of the second.
    script.setSourceCode(QString::fromUtf8(channelScript.readAll() + "\n" + editingScript.readAll()));
    Page->scripts().insert(script);
    View->setPage(Page);
    // Focus given to the control is passed on to the view, where typing belongs.
    q.setFocusProxy(View);

    auto* layout = new QVBoxLayout(&q);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(View);
    Marks = new MarkLayer(View);
    Marks->setGeometry(View->rect());
    Marks->raise();
    // Installed after Marks has been made, because eventFilter() resizes and raises that layer.
    View->installEventFilter(&q);

    QObject::connect(Page, &QWebEnginePage::loadFinished, &q, [this](bool ok) { DocumentLoaded(ok); });
    // The click has moved the caret in the document already, but the mirror learns of it only later: the owner
    // builds its menu from the selection, so the signal waits for a fresh mirror.
    QObject::connect(View, &QWidget::customContextMenuRequested, &q, [this](const QPoint& position) {
        const QPoint global = View->mapToGlobal(position);
        if (!Ready) {
            Q_EMIT q.ContextMenuRequested(global);
            return;
        }
        Run(QStringLiteral("qvn.mirror(null)"), [this, global](const QVariant& answer) {
            ApplyMirror(answer.toMap());
            // Out of the engine's answer, so that the owner may read the mirror at once.
            QTimer::singleShot(0, &q, [this, global] { Q_EMIT q.ContextMenuRequested(global); });
        });
    });
    QObject::connect(Page, &QWebEnginePage::renderProcessTerminated, &q,
                     [this](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
                         AddToDebugLog(u"HtmlControl", u"The engine's helper process ended with %1", code);
                         if (status == QWebEnginePage::NormalTerminationStatus)
                             return;
                         // The document is shown again: as the mirror last saw it, or as it was being loaded.
                         ServedDocument document{Source.toUtf8(), QByteArrayLiteral("text/html;charset=utf-8")};
                         if (!Ready)
                             document = Rules.Documents.value(Number);
                         // The answers still awaited from the dead process will not come. Stepping
                         // Generation and zeroing the counters lets a running wait end instead of
                         // lasting for its whole timeout.
                         ++Generation;
                         Loading = false;
                         Ready = false;
                         Outstanding = 0;
                         MirrorCalls = 0;
                         MirrorDirty = false;
                         // Loading waits for the event loop, so that the page is not reloaded from
                         // inside its own signal. The document is captured by value, since
                         // LoadDocument() removes the entry in Rules from which it may have come.
                         QTimer::singleShot(
                             0, &q, [this, document] { LoadDocument(document.Bytes, document.ContentType, Base); });
                     });
}

// Replaces the current document: registers the bytes under a new number, empties the mirror and
// the call counters, and starts the load. It returns before the load is done; DocumentLoaded()
// completes the work. The entry in Rules and the page's Expected address are set before load().
void HtmlControl::Private::LoadDocument(const QByteArray& bytes, const QByteArray& contentType,
                                        const QString& baseFolder)
{
    Create();
    Rules.Documents.remove(Number);
    // A fresh number gives a fresh address, by which DocumentLoaded() tells this load from an
    // earlier one. Prints draw from the same counter: with document 1 open, a print takes 2 and
    // the next document 3.
    Number = ++LastNumber;
    ++Generation;
    Rules.Documents.insert(Number, {bytes, contentType});
    Base = baseFolder;
    Url = DocumentUrl(Number, baseFolder);
    Loading = true;
    Ready = false;
    Outstanding = 0;
    MirrorCalls = 0;
    MirrorDirty = false;
    RectsCalled = false;
    PictureClicked = false;
    // Calls queued for the document being replaced go with it.
    Queued.clear();
    Version = 0;
    Source.clear();
    Text.clear();
    Title.clear();
    CharSet.clear();
    Selection = {};
    Picture = {};
    Table = {};
    Cell = {};
    Enabled.clear();
    SelectionKey = {};
    Marks->Marks.clear();
    Marks->Picture = {};
    Marks->update();
    Page->Expected = Url;
    Page->load(Url);
}

// Second half of a load: starts the editing script, takes its first mirror, and then lets the
// queued calls through. A load that reports failure goes on all the same, so that whatever did
// arrive can be edited.
void HtmlControl::Private::DocumentLoaded(bool ok)
{
    // Skips a finish reported for another address, and a repeated one after the document has
    // become ready.
    if (!Loading || Page->url() != Url)
        return;
    if (!ok)
        AddToDebugLog(u"HtmlControl", u"The document did not load completely");
    QJsonObject options{{"readOnly", ReadOnly}, {"grid", Grid}};
    const int generation = Generation;
    Run(QStringLiteral("qvn.call('start', [%1])")
            .arg(QString::fromUtf8(QJsonDocument(options).toJson(QJsonDocument::Compact))),
        [this, generation](const QVariant& answer) {
            if (generation != Generation)
                return;
            // Without a valid answer the document still becomes ready below. If Loading stayed
            // set, Busy() would hold and each getter would wait out its full timeout.
            if (!answer.isValid())
                AddToDebugLog(u"HtmlControl", u"The editing script did not start");
            // Ready is still false here, so this first mirror emits neither Changed nor
            // SelectionChanged. LoadedVersion is taken right after it, as the mark against which
            // SaveToFile() recognises edits.
            ApplyMirror(answer.toMap());
            LoadedVersion = Version;
            Loading = false;
            Ready = true;
            HookInput();
            // The queue is emptied before the calls run, and they run in the order in which they
            // were made. Ready has to be set by now, so that edits in their answers do emit
            // Changed.
            for (const QString& call : std::exchange(Queued, {}))
                Run(call, [this](const QVariant& v) { ApplyMirror(v.toMap()); });
            if (!MarkRanges.isEmpty()) {
                QJsonArray ranges;
                for (const WordRange& range : MarkRanges)
                    ranges.append(QJsonArray{range.Start, range.Length});
                // The explicit QJsonValue keeps the list nested as one argument; a QJsonArray
                // braced directly around another may be taken for a plain copy. A range at 3 of
                // length 5 is sent as [[[3,5]]].
                Command("setMarks", QJsonArray{QJsonValue(ranges)});
            }
            // Comes last, so the owner finds Ready set. Answers to the queued calls may still be
            // under way; getters wait for them.
            Emit([this] { Q_EMIT q.DocumentReady(); });
        });
}

// Keyboard and mouse events reach the view's focus proxy rather than the view, and the engine may
// put a new proxy in place. The comparison avoids installing the filter again on the same widget;
// a former proxy may keep its filter, but eventFilter() ignores it.
void HtmlControl::Private::HookInput()
{
    QWidget* proxy = View->focusProxy();
    if (proxy && proxy != InputWidget) {
        proxy->installEventFilter(&q);
        InputWidget = proxy;
    }
}

// Sends a script to the page and hands its answer to done. The answer comes later from the event
// loop, and done is not called if the control has gone or another document has taken over by then.
void HtmlControl::Private::Run(const QString& script, std::function<void(const QVariant&)> done)
{
    ++Outstanding;
    const int generation = Generation;
    Page->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                        [this, alive = Alive, generation, done = std::move(done)](const QVariant& answer) {
                            // Alive is tested first, because Generation is a member and may be
                            // read only while the control exists. A stale answer leaves before the
                            // countdown: its call was already struck off when the counter was
                            // zeroed.
                            if (!*alive || generation != Generation)
                                return;
                            --Outstanding;
                            done(answer);
                        });
}

// Calls an editing function without waiting for it. The arguments become a JavaScript literal by
// way of compact JSON, so quotes and line breaks in them are escaped: SelectTextRange(3, 5) runs
// qvn.call('selectRange', [3,5]). The name goes in as it stands and must be a plain identifier.
void HtmlControl::Private::Command(const char* name, const QJsonArray& arguments)
{
    if (!View)
        return;
    // Both values go into a single arg() call, which substitutes them in one pass. With two
    // chained calls, a "%2" typed by the user inside the arguments would be replaced as well.
    const QString script =
        QStringLiteral("qvn.call('%1', %2)")
            .arg(QLatin1String(name), QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact)));
    // Between the end of the helper process and the reload, the document is neither ready nor
    // loading; a call made then is dropped.
    if (!Ready) {
        if (Loading)
            Queued.append(script);
        return;
    }
    Run(script, [this](const QVariant& answer) { ApplyMirror(answer.toMap()); });
}

// Synchronous counterpart of Command(), for calls whose result the caller needs. Earlier calls are
// waited for first, so the result reflects them. An invalid QVariant stands for a document that is
// not ready or an answer that did not come in time; callers convert it to an empty string, an
// empty list or false.
QVariant HtmlControl::Private::CallNow(const char* name, const QJsonArray& arguments)
{
    Sync();
    if (!Ready)
        return {};
    QVariant result;
    bool answered = false;
    Run(QStringLiteral("qvn.call('%1', %2)")
            .arg(QLatin1String(name), QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact))),
        [this, &result, &answered](const QVariant& answer) {
            const QVariantMap mirror = answer.toMap();
            result = mirror.value(QStringLiteral("result"));
            answered = true;
            ApplyMirror(mirror);
        });
    WaitFor([&answered] { return answered; }, kReadTimeoutMs);
    return answered ? result : QVariant();
}

// Merges bursts of notices. If five arrive while a call is under way, they set MirrorDirty five
// times, and its answer starts one further call, which sees the document as it is after them.
void HtmlControl::Private::RequestMirror()
{
    if (!Ready)
        return;
    if (MirrorCalls > 0) {
        MirrorDirty = true;
        return;
    }
    ++MirrorCalls;
    Run(QStringLiteral("qvn.mirror()"), [this](const QVariant& answer) {
        --MirrorCalls;
        ApplyMirror(answer.toMap());
        if (MirrorDirty) {
            MirrorDirty = false;
            RequestMirror();
        }
    });
}

// A lighter call than a full mirror, used on scrolling: the marks and the picture frame move over
// the view, while the text and the selection stay the same. One call runs at a time.
void HtmlControl::Private::RequestRects()
{
    if (!Ready || RectsCalled)
        return;
    RectsCalled = true;
    Run(QStringLiteral("qvn.rects()"), [this](const QVariant& answer) {
        RectsCalled = false;
        const QVariantMap rects = answer.toMap();
        Marks->Marks.clear();
        for (const QVariant& rect : rects.value(QStringLiteral("marks")).toList())
            Marks->Marks.append(RectFrom(rect));
        Marks->Picture = RectFrom(rects.value(QStringLiteral("picture")));
        Marks->update();
    });
}

// The single place where an answer of the script becomes local state. Source and the other texts
// are stored before the signals are emitted, so a handler reads the new ones.
void HtmlControl::Private::ApplyMirror(const QVariantMap& mirror)
{
    // A failed or missing answer converts to an empty map; leaving here keeps the last good mirror
    // instead of blanking it.
    if (mirror.isEmpty())
        return;
    // An answer may come without the texts. The stored ones then stay valid and must not be
    // overwritten with empty strings.
    if (mirror.contains(QStringLiteral("source"))) {
        Source = mirror.value(QStringLiteral("source")).toString();
        Text = mirror.value(QStringLiteral("text")).toString();
        Title = mirror.value(QStringLiteral("title")).toString();
        CharSet = mirror.value(QStringLiteral("charset")).toString();
    }
    const QVariantMap result = mirror.value(QStringLiteral("result")).toMap();
    if (result.contains(QStringLiteral("error")))
        AddToDebugLog(u"HtmlControl", u"Command failed: %1", result.value(QStringLiteral("error")).toString());
    ApplySelection(mirror);

    Marks->Marks.clear();
    for (const QVariant& rect : mirror.value(QStringLiteral("marks")).toList())
        Marks->Marks.append(RectFrom(rect));
    // A read-only document shows no frame around a selected picture.
    Marks->Picture = Picture.Selected && !ReadOnly
                         ? RectFrom(mirror.value(QStringLiteral("picture")).toMap().value(QStringLiteral("rect")))
                         : QRectF();
    Marks->Zoom = Page->zoomFactor();
    Marks->update();

    // The new version is stored before Changed goes out, so a handler that causes another mirror
    // does not have the same change reported twice. A document that is still loading emits
    // nothing.
    const int version = mirror.value(QStringLiteral("version")).toInt();
    const bool changed = version != Version;
    Version = version;
    if (changed && Ready)
        Emit([this] { Q_EMIT q.Changed(); });
}

// Rebuilds the whole selection state from one mirror. Structures are reset before being filled, so
// that nothing of a picture or table that the caret has left survives.
void HtmlControl::Private::ApplySelection(const QVariantMap& mirror)
{
    const QVariantMap s = mirror.value(QStringLiteral("selection")).toMap();
    QVariantMap picture = mirror.value(QStringLiteral("picture")).toMap();
    const QVariantMap table = mirror.value(QStringLiteral("table")).toMap();
    Enabled = mirror.value(QStringLiteral("enabled")).toMap();

    HtmlSelectionState& st = Selection;
    st.HasSelection = s.value(QStringLiteral("has")).toBool();
    st.SelectedText = s.value(QStringLiteral("text")).toString();
    st.SelectedHtml = s.value(QStringLiteral("html")).toString();
    st.CaretPosition = s.value(QStringLiteral("caret")).toInt();
    st.Bold = s.value(QStringLiteral("bold")).toBool();
    st.Italic = s.value(QStringLiteral("italic")).toBool();
    st.Underline = s.value(QStringLiteral("underline")).toBool();
    st.InBulletList = s.value(QStringLiteral("bullets")).toBool();
    st.InNumberedList = s.value(QStringLiteral("numbering")).toBool();
    st.Alignment = s.value(QStringLiteral("align"), 1).toInt();
    st.FontName = s.value(QStringLiteral("font")).toString();
    st.FontSize = s.value(QStringLiteral("size")).toInt();
    st.ForeColor = ColorFrom(s.value(QStringLiteral("color")));
    st.LinkAddress = s.value(QStringLiteral("link")).toString();
    st.CanUndo = mirror.value(QStringLiteral("canUndo")).toBool();
    st.CanRedo = mirror.value(QStringLiteral("canRedo")).toBool();
    // Derived here rather than in the script: cutting needs a selection and an editable document,
    // copying the selection alone. CanPaste does not look at the clipboard.
    st.CanCut = st.HasSelection && !ReadOnly;
    st.CanCopy = st.HasSelection;
    st.CanPaste = !ReadOnly;
    st.InTable = table.value(QStringLiteral("inTable")).toBool();
    // -1 stands for no cell; IsEnabled(TableCommand) relies on a negative row to refuse table
    // commands.
    st.TableRow = table.value(QStringLiteral("row"), -1).toInt();
    st.TableColumn = table.value(QStringLiteral("column"), -1).toInt();
    st.CellIsMerged = table.value(QStringLiteral("merged")).toBool();
    MergeRight = table.value(QStringLiteral("mergeRight")).toBool();
    MergeDown = table.value(QStringLiteral("mergeDown")).toBool();

    Picture = {};
    Picture.Selected = picture.value(QStringLiteral("selected")).toBool();
    if (Picture.Selected) {
        Picture.Source = picture.value(QStringLiteral("src")).toString();
        Picture.Width = picture.value(QStringLiteral("width")).toInt();
        Picture.Height = picture.value(QStringLiteral("height")).toInt();
        Picture.Alt = picture.value(QStringLiteral("alt")).toString();
        Picture.Align = picture.value(QStringLiteral("align")).toString();
        Picture.Title = picture.value(QStringLiteral("title")).toString();
        // -1 keeps an attribute that the script did not give apart from one that is set to 0.
        Picture.Border = picture.value(QStringLiteral("border"), -1).toInt();
        Picture.HSpace = picture.value(QStringLiteral("hspace"), -1).toInt();
        Picture.VSpace = picture.value(QStringLiteral("vspace"), -1).toInt();
    }

    Table = {};
    Cell = {};
    if (st.InTable) {
        Table.Rows = table.value(QStringLiteral("rows")).toInt();
        Table.Columns = table.value(QStringLiteral("columns")).toInt();
        Table.Width = table.value(QStringLiteral("width")).toString();
        Table.Border = table.value(QStringLiteral("border"), -1).toInt();
        Table.CellPadding = table.value(QStringLiteral("cellPadding"), -1).toInt();
        Table.CellSpacing = table.value(QStringLiteral("cellSpacing"), -1).toInt();
        Table.Align = table.value(QStringLiteral("align")).toString();
        Table.BackColor = ColorFrom(table.value(QStringLiteral("backColor")));
        Table.BorderColor = ColorFrom(table.value(QStringLiteral("borderColor")));
        Table.Background = table.value(QStringLiteral("background")).toString();
        Table.Caption = table.value(QStringLiteral("caption")).toString();
        const QVariantMap cell = table.value(QStringLiteral("cell")).toMap();
        Cell.Width = cell.value(QStringLiteral("width")).toString();
        Cell.Height = cell.value(QStringLiteral("height")).toString();
        Cell.Align = cell.value(QStringLiteral("align")).toString();
        Cell.VAlign = cell.value(QStringLiteral("vAlign")).toString();
        Cell.BackColor = ColorFrom(cell.value(QStringLiteral("backColor")));
        Cell.Background = cell.value(QStringLiteral("background")).toString();
        Cell.NoWrap = cell.value(QStringLiteral("noWrap")).toBool();
        Cell.BorderColor = ColorFrom(cell.value(QStringLiteral("borderColor")));
    }

    // The frame's position changes with scrolling and layout. Left in the key, it would report a
    // new selection although nothing else is selected.
    picture.remove(QStringLiteral("rect"));
    const QVariant key = QVariantList{s, picture, table, mirror.value(QStringLiteral("canUndo")),
                                      mirror.value(QStringLiteral("canRedo"))};
    const bool moved = key != SelectionKey;
    SelectionKey = key;
    if (moved && Ready)
        Emit([this] { Q_EMIT q.SelectionChanged(); });
    // Emitted even if the selection is unchanged, as after a second click on the same picture. The
    // flag is cleared first, so that a mirror applied from within the handler does not emit it
    // again.
    if (PictureClicked) {
        PictureClicked = false;
        Emit([this] { Q_EMIT q.PictureClicked(); });
    }
}

// Handles what the script reports. For edits, selection moves and picture clicks the data is
// ignored and a mirror is fetched instead; links and pastes carry their content in the notice. An
// unknown kind has no effect.
void HtmlControl::Private::Notice(const QString& kind, const QString& data)
{
    if (kind == QLatin1String("changed") || kind == QLatin1String("selection")) {
        RequestMirror();
    } else if (kind == QLatin1String("picture")) {
        PictureClicked = true;
        RequestMirror();
    } else if (kind == QLatin1String("link")) {
        Emit([this, data] { Q_EMIT q.LinkHovered(data); });
    } else if (kind == QLatin1String("scroll")) {
        RequestRects();
    } else if (kind == QLatin1String("paste")) {
        // Text that is not a JSON object yields an empty one, so the request simply has empty
        // strings.
        const QJsonObject clip = QJsonDocument::fromJson(data.toUtf8()).object();
        HtmlPasteRequest request;
        request.Html = clip.value(QStringLiteral("html")).toString();
        request.Text = clip.value(QStringLiteral("text")).toString();
        // The notice carries just HTML and text, so an image is read from the clipboard here.
        // HasImage is set only if the conversion gave a real image.
        if (const QMimeData* mime = QGuiApplication::clipboard()->mimeData(); mime && mime->hasImage()) {
            request.Image = qvariant_cast<QImage>(mime->imageData());
            request.HasImage = !request.Image.isNull();
        }
        // The request is captured by value, because the signal may be deferred until long after
        // this function has returned.
        Emit([this, request] { Q_EMIT q.PasteRequested(request); });
    }
}

// Runs a nested event loop until the condition holds, the time is up or the control is destroyed,
// and returns whether the condition held. User input stays queued meanwhile, so that no keystroke
// or click gets in between a call and its answer.
bool HtmlControl::Private::WaitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    QTimer wake;  // wakes the loop to look at the clock
    wake.start(5);
    QEventLoop loop;
    ++WaitDepth;
    const auto alive = Alive;
    // Alive comes first because the conditions read members of the control, which must not be
    // touched once it is gone.
    while (*alive && !condition() && clock.elapsed() < timeoutMs)
        loop.processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    if (!*alive)
        return false;  // an event of the wait took the control away
    // From here on the control is known to exist. Only the outermost wait schedules the deferred
    // signals, and through a timer, so that they run after the function that waited has returned.
    --WaitDepth;
    if (WaitDepth == 0 && !Deferred.isEmpty())
        QTimer::singleShot(0, &q, [this] { FlushDeferred(); });
    return condition();
}

// Signals that arise while someone waits for the mirror come after the wait, so that nobody's code runs inside
// another's call.
void HtmlControl::Private::Emit(std::function<void()> signal)
{
    if (WaitDepth > 0)
        Deferred.append(std::move(signal));
    else
        signal();
}

// Sends the stored signals. If a new wait has begun since the timer was set, they stay stored, and
// the end of that wait schedules them again.
void HtmlControl::Private::FlushDeferred()
{
    if (WaitDepth > 0)
        return;
    const auto alive = Alive;
    // The list is moved out first, so that a signal deferred by one of the handlers goes into a
    // fresh list and not into the one being walked. A handler may also delete the control, hence
    // the test before each signal.
    for (const auto& signal : std::exchange(Deferred, {})) {
        if (!*alive)
            return;
        signal();
    }
}

HtmlControl::HtmlControl(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>(*this))
{
    setFocusPolicy(Qt::StrongFocus);
    // The engine's view draws through the graphics card, and a window that is already on screen when such a child
    // first appears gets a new platform window, which is no longer modal. A child of that kind that never shows
    // makes every window that holds the control ready for the view from the start, while the view itself still
    // waits for its first use. A platform that draws without the card (the offscreen one) keeps its windows.
    static const bool drawsThroughTheCard = [] {
        // As the initialiser of a static, this test runs once per process, with the first control.
        QOpenGLContext context;
        return context.create();
    }();
    if (drawsThroughTheCard) {
        auto* marker = new QOpenGLWidget(this);
        marker->setObjectName(QStringLiteral("HtmlViewSurface"));
        marker->setAttribute(Qt::WA_DontShowOnScreen);
        marker->hide();
    }
}

// Alive is cleared before anything is deleted, so that callbacks set off by the deletions find the
// control gone. Both pointers are null if the engine was never used, and deleting them is then
// harmless.
HtmlControl::~HtmlControl()
{
    *d->Alive = false;
    // The page goes before its profile.
    delete d->View;
    delete d->Profile;
}

// Brings up the engine with a blank document. Editing calls go through here, so they work on a
// control that has shown nothing yet: the command is queued until the blank document is ready.
// Created is emitted after the load has begun, so calls made in its handler are queued as well.
void HtmlControl::EnsureCreated()
{
    if (d->View)
        return;
    d->Create();
    d->LoadDocument(QByteArrayLiteral("<html><head></head><body></body></html>"),
                    QByteArrayLiteral("text/html;charset=utf-8"), {});
    d->Emit([this] { Q_EMIT Created(); });
}

bool HtmlControl::IsCreated() const
{
    return d->View != nullptr;
}

bool HtmlControl::IsDocumentReady() const
{
    return d->Ready;
}

// True means that the mirror is current; without an engine there is nothing to wait for. False
// means that the time ran out or the control was destroyed.
bool HtmlControl::WaitForMirror(int timeoutMs)
{
    if (!d->View)
        return true;
    return d->WaitFor([this] { return !d->Busy(); }, timeoutMs);
}

void HtmlControl::LoadHtml(const QString& html, const QString& baseFolder)
{
    // Has to be read before LoadDocument(), which creates the view.
    const bool first = !d->View;
    d->LoadDocument(html.toUtf8(), QByteArrayLiteral("text/html;charset=utf-8"), baseFolder);
    if (first)
        d->Emit([this] { Q_EMIT Created(); });
}

// A file that cannot be opened leaves the current document as it is.
bool HtmlControl::LoadFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const bool first = !d->View;
    // The file's own bytes: the engine reads its character set from it.
    d->LoadDocument(file.readAll(), QByteArrayLiteral("text/html"), QFileInfo(fileName).absolutePath());
    if (first)
        d->Emit([this] { Q_EMIT Created(); });
    return true;
}

// Waits for the mirror, so that the last edits are included, and then chooses the bytes: the
// original ones for an unedited file, UTF-8, or entities for other character sets.
bool HtmlControl::SaveToFile(const QString& fileName) const
{
    d->Sync();
    QByteArray bytes;
    // A content type that names a charset marks a document that was served from text, not from a
    // file; it has no original bytes to keep. LoadFile() gives the type without one.
    const auto loaded = d->Rules.Documents.constFind(d->Number);
    if (d->Version == d->LoadedVersion && loaded != d->Rules.Documents.constEnd() &&
        !loaded->ContentType.contains("charset"))
        bytes = loaded->Bytes;  // a file that was only opened is written back as it was
    else if (IsUtf8(d->CharSet))
        bytes = d->Source.toUtf8();
    else
        bytes = EncodeHtmlEntities(d->Source).toLatin1();  // every character survives any character set
    // QSaveFile writes to a temporary file and puts it in place on commit(), which also reports
    // failed writes. On failure an existing file keeps its old content.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
}

QString HtmlControl::Source() const
{
    d->Sync();
    return d->Source;
}

QString HtmlControl::BodyText() const
{
    d->Sync();
    return d->Text;
}

QString HtmlControl::Title() const
{
    d->Sync();
    return d->Title;
}

QString HtmlControl::CharSet() const
{
    d->Sync();
    return d->CharSet;
}

QString HtmlControl::DefaultCharSet() const
{
    return QStringLiteral("utf-8");
}

void HtmlControl::SetCharSet(const QString& charSet)
{
    EnsureCreated();
    d->Command("setCharset", {charSet.trimmed()});
}

QString HtmlControl::BaseFolder() const
{
    return d->Base;
}

void HtmlControl::SetBaseFolder(const QString& folder)
{
    if (!d->View) {
        d->Base = folder;
        return;
    }
    // The same number on both sides leaves the folder as the only thing in which the two addresses
    // can differ.
    if (DocumentUrl(0, folder) == DocumentUrl(0, d->Base)) {
        d->Base = folder;  // the same folder, written another way
        return;
    }
    // The folder is part of the document's address: the document loads again under the new one.
    d->Sync();
    // An unedited document is loaded again from its own bytes and content type, so SaveToFile()
    // can still write it back unchanged; an edited one is loaded from the mirror's source.
    const auto loaded = d->Rules.Documents.constFind(d->Number);
    ServedDocument document;
    if (d->Version == d->LoadedVersion && loaded != d->Rules.Documents.constEnd())
        document = *loaded;
    else
        document = {d->Source.toUtf8(), QByteArrayLiteral("text/html;charset=utf-8")};
    d->LoadDocument(document.Bytes, document.ContentType, folder);
}

HtmlSelectionState HtmlControl::Selection() const
{
    d->Sync();
    return d->Selection;
}

HtmlPicture HtmlControl::SelectedPicture() const
{
    d->Sync();
    return d->Picture;
}

HtmlTableAttributes HtmlControl::TableAtCaret() const
{
    d->Sync();
    return d->Table;
}

HtmlCellAttributes HtmlControl::CellAtCaret() const
{
    d->Sync();
    return d->Cell;
}

// Asks the script each time, since the mirror holds just the selected picture. The list is empty
// also when no answer came. Selected stays at its default, and -1 marks a border or spacing that
// the script did not give.
QList<HtmlPicture> HtmlControl::Pictures() const
{
    QList<HtmlPicture> pictures;
    for (const QVariant& item : d->CallNow("pictures", {}).toList()) {
        const QVariantMap p = item.toMap();
        HtmlPicture picture;
        picture.Source = p.value(QStringLiteral("src")).toString();
        picture.Width = p.value(QStringLiteral("width")).toInt();
        picture.Height = p.value(QStringLiteral("height")).toInt();
        picture.Alt = p.value(QStringLiteral("alt")).toString();
        picture.Align = p.value(QStringLiteral("align")).toString();
        picture.Title = p.value(QStringLiteral("title")).toString();
        picture.Border = p.value(QStringLiteral("border"), -1).toInt();
        picture.HSpace = p.value(QStringLiteral("hspace"), -1).toInt();
        picture.VSpace = p.value(QStringLiteral("vspace"), -1).toInt();
        pictures.append(picture);
    }
    return pictures;
}

// False also when the document is not ready or the script did not answer in time.
bool HtmlControl::SelectPicture(int index)
{
    return d->CallNow("selectPicture", {index}).toBool();
}

QString HtmlControl::BodyAttribute(const QString& name) const
{
    return d->CallNow("bodyAttribute", {name}).toString();
}

void HtmlControl::SetBodyAttribute(const QString& name, const QString& value)
{
    EnsureCreated();
    d->Command("setBodyAttribute", {name, value});
}

void HtmlControl::InsertHtml(const QString& html)
{
    EnsureCreated();
    d->Command("insertHtml", {html});
}

void HtmlControl::InsertText(const QString& text)
{
    EnsureCreated();
    d->Command("insertText", {text});
}

void HtmlControl::ReplaceSelection(const QString& html)
{
    InsertHtml(html);
}

void HtmlControl::SetCaretPosition(int position)
{
    EnsureCreated();
    d->Command("setCaret", {position});
}

void HtmlControl::MoveCaretToEnd()
{
    EnsureCreated();
    d->Command("caretToEnd");
}

void HtmlControl::Exec(HtmlCommand command, const QString& value)
{
    EnsureCreated();
    d->Command("exec", {QLatin1String(CommandName(command)), value});
}

// A command that the script did not list counts as disabled.
bool HtmlControl::IsEnabled(HtmlCommand command) const
{
    d->Sync();
    return d->Ready && d->Enabled.value(QLatin1String(CommandName(command))).toBool();
}

void HtmlControl::ExecTable(TableCommand command)
{
    EnsureCreated();
    d->Command("table", {QLatin1String(TableCommandName(command))});
}

// Outside a table, or in a read-only document, no table command is enabled. The merges depend on
// what the script found beside and below the cell; commands without a case of their own are
// enabled anywhere in a table.
bool HtmlControl::IsEnabled(TableCommand command) const
{
    d->Sync();
    if (!d->Ready || d->ReadOnly || d->Selection.TableRow < 0)
        return false;
    switch (command) {
    case TableCommand::MergeRight: return d->MergeRight;
    case TableCommand::MergeDown: return d->MergeDown;
    case TableCommand::SplitCell: return d->Selection.CellIsMerged;
    default: return true;
    }
}

namespace {

// The keys are the same ones that ApplySelection() reads from the mirror, so a renamed key has to
// change in both places and in the script. A -1 read there for an absent number goes back as -1.
QJsonObject TableJson(const HtmlTableAttributes& a)
{
    return {
        {"rows", a.Rows},
        {"columns", a.Columns},
        {"width", a.Width},
        {"border", a.Border},
        {"cellPadding", a.CellPadding},
        {"cellSpacing", a.CellSpacing},
        {"align", a.Align},
        {"backColor", ColorText(a.BackColor)},
        {"borderColor", ColorText(a.BorderColor)},
        {"background", a.Background},
        {"caption", a.Caption},
    };
}

QJsonObject CellJson(const HtmlCellAttributes& a)
{
    return {
        {"width", a.Width},
        {"height", a.Height},
        {"align", a.Align},
        {"vAlign", a.VAlign},
        {"backColor", ColorText(a.BackColor)},
        {"background", a.Background},
        {"noWrap", a.NoWrap},
        {"borderColor", ColorText(a.BorderColor)},
    };
}

}  // namespace

void HtmlControl::InsertTable(const HtmlTableAttributes& table, const HtmlCellAttributes& cells)
{
    EnsureCreated();
    d->Command("insertTable", {TableJson(table), CellJson(cells)});
}

void HtmlControl::SetTableAttributes(const HtmlTableAttributes& a)
{
    EnsureCreated();
    d->Command("setTableAttributes", {TableJson(a)});
}

void HtmlControl::SetCellAttributes(const HtmlCellAttributes& a)
{
    EnsureCreated();
    d->Command("setCellAttributes", {CellJson(a)});
}

void HtmlControl::SetPictureAttributes(const HtmlPicture& p)
{
    EnsureCreated();
    const QJsonObject attributes{
        {"src", p.Source},  {"width", p.Width},   {"height", p.Height}, {"alt", p.Alt},       {"align", p.Align},
        {"title", p.Title}, {"border", p.Border}, {"hspace", p.HSpace}, {"vspace", p.VSpace},
    };
    d->Command("setPictureAttributes", {attributes});
}

// The dialog opens only for a selected picture in an editable document, and works on a copy.
// Nothing is sent to the document unless EditPictureProperties() returns true; then the whole set
// of attributes is sent, changed or not.
bool HtmlControl::ShowPictureProperties()
{
    HtmlPicture picture = SelectedPicture();
    if (!picture.Selected || d->ReadOnly || !EditPictureProperties(window(), picture))
        return false;
    SetPictureAttributes(picture);
    return true;
}

void HtmlControl::ReplacePictureSource(const QString& from, const QString& to)
{
    EnsureCreated();
    d->Command("replacePictureSource", {from, to});
}

// The value is stored even without a view, because DocumentLoaded() passes it to the script in the
// start options of each document.
void HtmlControl::SetShowTableGridLines(bool show)
{
    d->Grid = show;
    if (d->View)
        d->Command("setGrid", {show});
}

bool HtmlControl::ShowsTableGridLines() const
{
    return d->Grid;
}

void HtmlControl::Undo()
{
    EnsureCreated();
    d->Command("undo");
}

void HtmlControl::Redo()
{
    EnsureCreated();
    d->Command("redo");
}

// Handed to the engine, which has access to the clipboard. The test for read-only matches CanCut
// in the mirror.
void HtmlControl::Cut()
{
    if (d->View && !d->ReadOnly)
        d->Page->triggerAction(QWebEnginePage::Cut);
}

void HtmlControl::Copy()
{
    if (d->View)
        d->Page->triggerAction(QWebEnginePage::Copy);
}

// Inserts the clipboard's content directly, without emitting PasteRequested. HTML is preferred to
// plain text, and a clipboard that holds neither changes nothing.
void HtmlControl::PasteNormally()
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime || d->ReadOnly)
        return;
    if (mime->hasHtml())
        InsertHtml(ClipboardFragment(mime->html()));
    else if (mime->hasText())
        InsertText(mime->text());
}

// Stored for the start options of later documents as well as sent to the present one.
void HtmlControl::SetReadOnly(bool readOnly)
{
    d->ReadOnly = readOnly;
    if (d->View)
        d->Command("setReadOnly", {readOnly});
}

bool HtmlControl::IsReadOnly() const
{
    return d->ReadOnly;
}

void HtmlControl::SetSpellingMarks(const QList<WordRange>& ranges)
{
    d->MarkRanges = ranges;
    QJsonArray list;
    for (const WordRange& range : ranges)
        list.append(QJsonArray{range.Start, range.Length});
    // Nothing is queued for a document that is still loading: DocumentLoaded() sends the stored
    // ranges itself.
    if (d->View && d->Ready)
        d->Command("setMarks", QJsonArray{QJsonValue(list)});
}

void HtmlControl::ClearSpellingMarks()
{
    SetSpellingMarks({});
}

void HtmlControl::SelectTextRange(int start, int length)
{
    EnsureCreated();
    d->Command("selectRange", {start, length});
}

void HtmlControl::SetResourcePolicy(HtmlResourcePolicy policy)
{
    d->Rules.Policy = policy;
}

// Replaces the earlier list. A file is entered under its cleaned absolute path and also under the
// path with links resolved, so that either spelling matches: a link /a/pic.png that points to
// /b/pic.png enters both.
void HtmlControl::SetAllowedFiles(const QStringList& files)
{
    d->Rules.Allowed.clear();
    for (const QString& file : files) {
        const QString clean = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
        d->Rules.Allowed.insert(clean);
        // Empty for a file that does not exist; then just the cleaned path is entered.
        const QString canonical = QFileInfo(clean).canonicalFilePath();
        if (!canonical.isEmpty())
            d->Rules.Allowed.insert(canonical);
    }
}

// Prints from a second, temporary view, so that the heading does not get into the document being
// edited. It blocks, with events running, until the print has finished or a timeout is reached.
bool HtmlControl::Print(QPrinter& printer, const QString& headingHtml)
{
    EnsureCreated();
    if (!WaitForMirror())
        return false;
    QString html = d->Source;
    if (!headingHtml.isEmpty())
        html = d->CallNow("printSource", {headingHtml}).toString();
    // Empty also when the script gave no answer for the version with a heading.
    if (html.isEmpty())
        return false;

    // A page of its own, on the same profile, so that its pictures load under the same rules.
    const int number = ++d->LastNumber;
    d->Rules.Documents.insert(number, {html.toUtf8(), QByteArrayLiteral("text/html;charset=utf-8")});
    QWebEngineView view;
    auto* page = new DocumentPage(d->Profile, &view);
    page->setUrlRequestInterceptor(new RequestGuard(d->Rules, page));
    view.setPage(page);
    page->Expected = DocumentUrl(number, d->Base);
    bool loaded = false, loadedOk = false, printed = false, printedOk = false;
    connect(page, &QWebEnginePage::loadFinished, this, [&](bool ok) {
        loaded = true;
        loadedOk = ok;
    });
    connect(&view, &QWebEngineView::printFinished, this, [&](bool ok) {
        printed = true;
        printedOk = ok;
    });
    page->load(page->Expected);
    // This waits for loadFinished whatever it reports: a page that loaded incompletely, for
    // instance without one of its pictures, is printed nevertheless and noted in the debug log.
    d->WaitFor([&] { return loaded; }, kLoadTimeoutMs);
    if (loaded) {
        view.print(&printer);
        d->WaitFor([&] { return printed; }, kPrintTimeoutMs);
    }
    d->Rules.Documents.remove(number);
    if (!loadedOk)
        AddToDebugLog(u"HtmlControl", u"The document to print did not load completely");
    return printed && printedOk;
}

QImage HtmlControl::Snapshot()
{
    EnsureCreated();
    WaitForMirror();
    // The engine paints a moment after its document changed: the picture is taken once two in a row agree.
    QImage previous;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kReadTimeoutMs) {
        // The condition never holds, so this is a pause of 50 ms during which events still run. A
        // plain sleep would keep the new frame from being shown.
        d->WaitFor([] { return false; }, 50);
        QImage current = grab().toImage();
        // The first round has nothing to compare with, so at least two pictures are taken. If the
        // content never settles, as with an animation, the last picture is returned when the time
        // is up.
        if (!previous.isNull() && current == previous)
            return current;
        previous = std::move(current);
    }
    return previous;
}

// Watches two widgets: the view, to keep the mark layer fitted and on top and to find the engine's
// input widget, and that input widget, for keys and mouse buttons. Returning true keeps an event
// from the engine.
bool HtmlControl::eventFilter(QObject* watched, QEvent* event)
{
    if (d->View && watched == d->View) {
        // The layer is no part of a layout, so it has to follow the view's size by hand.
        if (event->type() == QEvent::Resize)
            d->Marks->setGeometry(d->View->rect());
        else if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished)
            QTimer::singleShot(0, this, [this] {
                if (d->View)
                    d->HookInput();
                d->Marks->raise();
            });
        return false;
    }
    if (watched != d->InputWidget)
        return false;
    const auto isUndo = [](const QKeyEvent* key) { return key->matches(QKeySequence::Undo); };
    const auto isRedo = [](const QKeyEvent* key) {
        // Ctrl+Y is accepted even where the platform's own redo key is another one.
        return key->matches(QKeySequence::Redo) || (key->key() == Qt::Key_Y && key->modifiers() == Qt::ControlModifier);
    };
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // The engine takes its editing keys (undo, paste...) when they are offered as shortcuts, and carries them
        // out with the next key that reaches it. So the owner is asked here, and a key that it takes, or our undo
        // and redo, never reach the engine.
        auto* key = static_cast<QKeyEvent*>(event);
        bool consumed = false;
        Q_EMIT KeyPressed(key, consumed);
        // Remembered so that the key press that follows does not ask the owner a second time.
        d->AskedKey = Private::KeyAnswer{key->key(), key->modifiers(), consumed};
        // Accepting the override makes Qt deliver the key as an ordinary press instead of
        // triggering a shortcut. Ctrl+Z, for example, then returns as KeyPress below, where Undo()
        // is called.
        if (consumed || isUndo(key) || isRedo(key)) {
            event->accept();
            return true;
        }
        return false;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        bool consumed = false;
        if (d->AskedKey && d->AskedKey->Key == key->key() && d->AskedKey->Modifiers == key->modifiers())
            consumed = d->AskedKey->Consumed;  // asked already when it was offered as a shortcut
        else
            Q_EMIT KeyPressed(key, consumed);
        // The answer holds for one press. A repeated key is asked about afresh.
        d->AskedKey.reset();
        // Undo and redo are ours, so that they cover our commands as well as typing.
        if (!consumed && isUndo(key))
            Undo();
        else if (!consumed && isRedo(key))
            Redo();
        else if (!consumed)
            return false;
        // Reached by keys that the owner consumed and by undo and redo; the others have returned
        // false above and gone on to the engine. The entry makes the matching release be swallowed
        // too.
        d->TakenKeys.insert(key->key());
        return true;
    }
    case QEvent::KeyRelease:
        // The engine sees no release of a key whose press it never saw.
        return d->TakenKeys.remove(static_cast<QKeyEvent*>(event)->key());
    // The owner is told, and the engine still receives the click.
    case QEvent::MouseButtonPress: Q_EMIT MousePressed(); return false;
    case QEvent::MouseButtonRelease: Q_EMIT MouseReleased(); return false;
    default: return false;
    }
}

#include "html_control.moc"
