#include "ui/qt/qt_widgets.h"

#include "ui/qt/qt_window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPalette>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace kcon::qtui {

namespace {

constexpr int kEnter = 13;
constexpr int kBackspace = 8;

QColor toQColor(ui::Color color) {
    return QColor(color.r, color.g, color.b);
}

Qt::Alignment toQt(ui::Align align) {
    switch (align) {
        case ui::Align::Left:
            return Qt::AlignLeft | Qt::AlignVCenter;
        case ui::Align::Center:
            return Qt::AlignHCenter | Qt::AlignVCenter;
        case ui::Align::Right:
            return Qt::AlignRight | Qt::AlignVCenter;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

}  // namespace

QString withLineFeeds(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QFont toQFont(const ui::Font& font) {
    QFont result = QApplication::font();
    if (!font.family.isEmpty()) {
        result.setFamilies({font.family});
    }
    if (font.pointSize > 0) {
        result.setPointSizeF(font.pointSize);
    }
    result.setBold(font.bold);
    result.setItalic(font.italic);
    return result;
}

void paintText(QWidget& widget, ui::Color color) {
    QPalette palette = widget.palette();
    // The disabled group keeps the style's grey, so a disabled control still looks disabled.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            palette.setColor(group, role, toQColor(color));
        }
    }
    widget.setPalette(palette);
}

void paintBackground(QWidget& widget, ui::Color color) {
    QPalette palette = widget.palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
            palette.setColor(group, role, toQColor(color));
        }
    }
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

ui::Color initialTextColor(const QWidget& widget) {
    const QColor color = widget.palette().color(QPalette::Active, widget.foregroundRole());
    return ui::Color{static_cast<unsigned char>(color.red()),
                     static_cast<unsigned char>(color.green()),
                     static_cast<unsigned char>(color.blue())};
}

bool isMouseMoveOrRightClick(const QEvent& event) {
    return event.type() == QEvent::MouseMove ||
           (event.type() == QEvent::MouseButtonRelease &&
            static_cast<const QMouseEvent&>(event).button() == Qt::RightButton);
}

int keyAsciiOf(const QKeyEvent& event) {
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return 0;
    }
    switch (event.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return kEnter;
        case Qt::Key_Backspace:
            return kBackspace;
        default:
            break;
    }
    const QList<uint> characters = event.text().toUcs4();
    if (characters.size() != 1 || !QChar::isPrint(characters.front())) {
        return 0;
    }
    return static_cast<int>(characters.front());
}

bool makesCharacterWithAltOrMeta(const QKeyEvent& event) {
    if (!(event.modifiers() & (Qt::AltModifier | Qt::MetaModifier)) ||
        (event.modifiers() & Qt::ControlModifier)) {
        return false;
    }
    const QString text = event.text();
    return !text.isEmpty() && text.front().isPrint();
}

// --- QtLabel ---

QtLabel::QtLabel(const Scope& scope, std::string name, QWidget* parent, const QString& text)
    : QtControl(scope, std::move(name), new QLabel(parent)) {
    m_label = static_cast<QLabel*>(widget());
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(toQt(ui::Align::Left));
    setText(text);
}

void QtLabel::setText(const QString& text) {
    m_text = text;
    m_label->setText(withLineFeeds(text));
}

void QtLabel::setBordered(bool bordered) {
    m_label->setFrameStyle(bordered ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame);
}

void QtLabel::setAlignment(ui::Align align) {
    m_label->setAlignment(toQt(align));
}

void QtLabel::onClicked(std::function<void()> handler) {
    m_onClicked = std::move(handler);
    if (m_watchingClicks) {
        return;
    }
    m_watchingClicks = true;
    hook(m_label, [this](QObject*, QEvent* event) {
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton &&
                m_label->rect().contains(mouse->position().toPoint())) {
                run(m_onClicked);
            }
        }
        return false;
    });
}

// --- QtButton ---

QtButton::QtButton(const Scope& scope, std::string name, QWidget* parent, const QString& text)
    : QtControl(scope, std::move(name), new QPushButton(text, parent)) {
    m_button = static_cast<QPushButton*>(widget());
    QObject::connect(m_button, &QPushButton::clicked, m_scope.context,
                     [this] { run(m_onClicked); });
    hook(m_button, [this](QObject* watched, QEvent* event) {
        if (watched == m_button &&
            (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
            const bool focused = event->type() == QEvent::FocusIn;
            if (auto handler = m_onFocusChanged) {
                run([handler, focused] { handler(focused); });
            }
        }
        return false;
    });
}

void QtButton::setFocus() {
    m_button->setFocus(Qt::OtherFocusReason);
}

void QtButton::setWidthFactor(double factor) {
    if (m_widened) {
        m_button->setMinimumWidth(m_normalMinimumWidth);
        m_button->setMaximumWidth(QWIDGETSIZE_MAX);
        m_widened = false;
    }
    if (factor == 1.0) {
        return;
    }
    // A sibling given back its width a moment ago (the focus moving from one channel button to
    // the next) may still hold the column wide: the layouts settle first, so the width measured
    // is the one the layout gives without any widening, not a widened column's. Each level's
    // layout asks the one above it to settle with a posted event, which a single call leaves
    // for later: one call per level, up to the window.
    for (QWidget* level = m_button; level != nullptr && !level->isWindow();
         level = level->parentWidget()) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    m_normalMinimumWidth = m_button->minimumWidth();
    m_button->setFixedWidth(qRound(m_button->width() * factor));
    m_widened = true;
}

void QtButton::setText(const QString& text) {
    m_button->setText(text);
}

QString QtButton::text() const {
    return m_button->text();
}

// --- QtOptionButton ---

QtOptionButton::QtOptionButton(const Scope& scope, std::string name, QWidget* parent,
                               const QString& text)
    : QtControl(scope, std::move(name), new QRadioButton(text, parent)) {
    m_radio = static_cast<QRadioButton*>(widget());
    // An option's click means "this option became selected", however that happened: the mouse,
    // the keyboard, or an assistive tool's Toggle action (which clicks nothing). A click on the
    // option already selected selects it again.
    QObject::connect(m_radio, &QRadioButton::pressed, m_scope.context,
                     [this] { m_selectedByPress = false; });
    QObject::connect(m_radio, &QRadioButton::toggled, m_scope.context, [this](bool checked) {
        if (!checked || m_settingChecked) {
            return;
        }
        m_selectedByPress = true;
        run(m_onClicked);
    });
    QObject::connect(m_radio, &QRadioButton::clicked, m_scope.context, [this] {
        if (!std::exchange(m_selectedByPress, false)) {
            run(m_onClicked);
        }
    });
}

void QtOptionButton::setText(const QString& text) {
    m_radio->setText(text);
}

void QtOptionButton::setChecked(bool checked) {
    // The console's own choice is no operator's selection.
    const QScopedValueRollback setting(m_settingChecked, true);
    if (checked || !m_radio->isChecked()) {
        m_radio->setChecked(checked);
        return;
    }
    // Qt refuses to clear the checked button of an exclusive group; the console may.
    m_radio->setAutoExclusive(false);
    m_radio->setChecked(false);
    m_radio->setAutoExclusive(true);
}

bool QtOptionButton::isChecked() const {
    return m_radio->isChecked();
}

// --- QtComboBox ---

// --- QtListBox ---

QtListBox::QtListBox(const Scope& scope, std::string name, QWidget* parent)
    : QtControl(scope, std::move(name), new QListWidget(parent)) {
    m_list = static_cast<QListWidget*>(widget());
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QObject::connect(m_list, &QListWidget::currentRowChanged, m_scope.context,
                     [this] { run(m_onChanged); });
}

void QtListBox::addItem(const QString& text) {
    // QListWidget selects nothing on its own; the console chooses the first selection.
    const QSignalBlocker blocker(m_list);
    m_list->addItem(text);
    fitRows();
}

int QtListBox::count() const {
    return m_list->count();
}

QString QtListBox::itemText(int index) const {
    const QListWidgetItem* item = m_list->item(index);
    return item != nullptr ? item->text() : QString();
}

void QtListBox::setCurrentIndex(int index) {
    m_list->setCurrentRow(index >= 0 && index < m_list->count() ? index : -1);
}

int QtListBox::currentIndex() const {
    return m_list->currentRow();
}

QString QtListBox::text() const {
    return itemText(m_list->currentRow());
}

void QtListBox::setVisibleRows(int rows) {
    m_visibleRows = rows;
    fitRows();
}

void QtListBox::fitRows() {
    if (m_visibleRows <= 0 || m_list->count() == 0) {
        return;
    }
    const int frame = 2 * m_list->frameWidth();
    m_list->setFixedHeight(m_list->sizeHintForRow(0) * m_visibleRows + frame);
    m_list->setMinimumWidth(m_list->sizeHintForColumn(0) + frame +
                            m_list->verticalScrollBar()->sizeHint().width());
}

void QtListBox::watchMouse() {
    watchMouseOn(m_list->viewport());
}

QtComboBox::QtComboBox(const Scope& scope, std::string name, QWidget* parent)
    : QtControl(scope, std::move(name), new QComboBox(parent)) {
    m_combo = static_cast<QComboBox*>(widget());
    m_combo->setEditable(false);
    QObject::connect(m_combo, &QComboBox::currentTextChanged, m_scope.context,
                     [this] { run(m_onChanged); });
    // QComboBox picks the item a typed character starts, in the box and in its open list; a
    // list that is not editable takes no typing at all, only picks.
    const auto discardTyping = [this](QObject*, QEvent* event) {
        if (event->type() != QEvent::KeyPress || m_combo->isEditable()) {
            return false;
        }
        const QString text = static_cast<QKeyEvent*>(event)->text();
        return !text.isEmpty() && text.front().isPrint();
    };
    new EventHook(m_combo, discardTyping, m_scope.context);
    new EventHook(m_combo->view(), discardTyping, m_scope.context);
}

void QtComboBox::addItem(const QString& text) {
    // QComboBox selects the first item added; the console's lists start with nothing chosen.
    const QSignalBlocker blocker(m_combo);
    const int current = m_combo->currentIndex();
    const QString editText = m_combo->currentText();
    m_combo->addItem(text);
    if (current < 0) {
        m_combo->setCurrentIndex(-1);
        if (m_combo->isEditable()) {
            m_combo->setEditText(editText);
        }
    }
}

void QtComboBox::clear() {
    const QString editText = m_combo->currentText();
    m_combo->clear();
    if (m_combo->isEditable()) {
        m_combo->setEditText(editText);
    }
}

int QtComboBox::count() const {
    return m_combo->count();
}

QString QtComboBox::itemText(int index) const {
    return m_combo->itemText(index);
}

void QtComboBox::setEditable(bool editable) {
    if (editable == m_combo->isEditable()) {
        return;
    }
    const QString text = m_combo->currentText();
    m_combo->setEditable(editable);
    if (editable) {
        // What the operator types is what the box holds: no item completes it ("50" is not
        // "500"), and Enter adds nothing to the list.
        m_combo->setCompleter(nullptr);
        m_combo->setInsertPolicy(QComboBox::NoInsert);
        m_combo->setEditText(text);
        watchMouseOn(m_combo->lineEdit());
    }
}

void QtComboBox::setText(const QString& text) {
    const int index = m_combo->findText(text, Qt::MatchExactly);
    if (index >= 0) {
        m_combo->setCurrentIndex(index);
    } else if (m_combo->isEditable()) {
        m_combo->setEditText(text);
    }
}

QString QtComboBox::text() const {
    return m_combo->currentText();
}

void QtComboBox::watchMouse() {
    watchMouseOn(m_combo);
    if (m_combo->lineEdit() != nullptr) {
        watchMouseOn(m_combo->lineEdit());
    }
}

// --- QtTextBox ---

namespace {

// How long appended text may wait before it is shown while text streams in, at least: ten
// shows a second are what the eye needs, and each show costs a layout and a repaint whatever it
// adds. A slow insert (a long line) stretches the wait, so that inserting never takes more than
// a third of the time. The first text after a quiet frame is shown at once.
constexpr auto kMinShowDelay = std::chrono::milliseconds(100);
// A stream that brings more in a frame than the box shows at once passes faster than anyone
// reads it: five shows a second then tell as much, for half the cost.
constexpr auto kFastStreamShowDelay = std::chrono::milliseconds(200);
constexpr auto kMaxShowDelay = std::chrono::milliseconds(1000);
// Above this many characters a streamed box lets its paragraphs drop their glyphs after each
// layout, as Qt does by default.
constexpr int kMaxCachedLayoutChars = 65536;

// Text as a multi-line box reads it back: every line break (CR LF, a lone CR or LF, a paragraph
// separator) is CR LF, as the document makes them.
QString withCrLf(const QString& text) {
    const auto isBreak = [](QChar c) {
        return c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator;
    };
    if (std::none_of(text.cbegin(), text.cend(), isBreak)) {
        return text;
    }
    QString result;
    result.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!isBreak(c)) {
            result += c;
            continue;
        }
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            ++i;
        }
        result += QStringLiteral("\r\n");
    }
    return result;
}

// A multi-line box whose pasted and dropped text (Ctrl+V, the context menu, the middle button,
// drag and drop all come here) can be put through the key filter: otherwise a paste would let
// in what typing refuses.
class PlainTextEdit final : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

    // Set while the box has a key filter: what of the pasted text may go in; nullopt when the
    // window went away under the filter.
    std::function<std::optional<QString>(const QString&)> pasteFilter;

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override {
        return pasteFilter ? source->hasText() : QPlainTextEdit::canInsertFromMimeData(source);
    }

    void insertFromMimeData(const QMimeData* source) override {
        if (!pasteFilter) {
            QPlainTextEdit::insertFromMimeData(source);
            return;
        }
        if (!source->hasText() || isReadOnly()) {
            return;
        }
        const auto filter = pasteFilter;
        const std::optional<QString> accepted = filter(source->text());
        if (!accepted || accepted->isEmpty() || isReadOnly()) {
            return;
        }
        textCursor().insertText(*accepted);
        ensureCursorVisible();
    }
};

// Lays a multi-line box's paragraphs out as QPlainTextEdit does, except that a line that
// has to break breaks after its last ":", so that hex-colon text never splits a byte's group
// over two lines; a line without a colon breaks at the edge. Qt's own layout breaks either
// anywhere or between words, and hex-colon text has no word boundaries.
class GroupWrapLayout final : public QPlainTextDocumentLayout {
public:
    GroupWrapLayout(QTextDocument* document, const QPlainTextEdit& edit)
        : QPlainTextDocumentLayout(document), m_edit(edit), m_blockCount(document->blockCount()) {}

    QRectF blockBoundingRect(const QTextBlock& block) const override {
        // A width change clears every layout; they are laid out again as they are needed.
        if (block.isValid() && block.layout()->lineCount() == 0) {
            layOut(block);
        }
        return QPlainTextDocumentLayout::blockBoundingRect(block);
    }

    QSizeF documentSize() const override {
        return QSizeF(m_edit.viewport()->width(), document()->lineCount());
    }

protected:
    void documentChanged(int from, int /*charsRemoved*/, int charsAdded) override {
        QTextDocument* doc = document();
        const int linesBefore = doc->lineCount();
        const QTextBlock first = doc->findBlock(from);
        // The block after the change too: an inserted line break makes a new one there.
        const QTextBlock last = doc->findBlock(from + charsAdded);
        const bool oneBlock = first == last;
        const qreal heightBefore = oneBlock ? lineHeights(first) : 0;
        for (QTextBlock block = first; block.isValid(); block = block.next()) {
            layOut(block);
            if (block == last) {
                break;
            }
        }
        const int blockCount = doc->blockCount();
        const bool sizeChanged = doc->lineCount() != linesBefore || blockCount != m_blockCount;
        m_blockCount = blockCount;
        if (sizeChanged) {
            emit documentSizeChanged(documentSize());
        }
        if (oneBlock && lineHeights(first) == heightBefore) {
            emit updateBlock(first);
        } else {
            emit update(QRectF(0., -doc->documentMargin(), 1e9, 1e9));
        }
    }

private:
    static qreal lineHeights(const QTextBlock& block) {
        return block.isValid() ? block.layout()->boundingRect().height() : 0;
    }

    qreal availableWidth() const {
        const qreal width = m_edit.viewport()->width() - 2 * document()->documentMargin();
        return width > 0 ? width : qreal(INT_MAX);
    }

    void layOut(const QTextBlock& block) const {
        QTextLayout* layout = block.layout();
        layout->setTextOption(document()->defaultTextOption());
        const QString text = block.text();
        const qreal margin = document()->documentMargin();
        const qreal width = availableWidth();
        qreal height = 0;
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(width);
            const int start = line.textStart();
            const int end = start + line.textLength();
            if (end < text.size() && end > start && text[end - 1] != u':') {
                const auto colon = static_cast<int>(text.lastIndexOf(u':', end - 1));
                if (colon >= start) {
                    line.setNumColumns(colon + 1 - start);
                }
            }
            line.setPosition(QPointF(margin, height));
            height += line.height();
            if (line.leading() < 0) {
                height += std::ceil(line.leading());
            }
        }
        layout->endLayout();
        const_cast<QTextBlock&>(block).setLineCount(block.isVisible() ? layout->lineCount() : 0);
    }

    const QPlainTextEdit& m_edit;
    int m_blockCount;
};

QWidget* makeEditor(QWidget* parent, bool multiLine) {
    if (!multiLine) {
        return new QLineEdit(parent);
    }
    auto* edit = new PlainTextEdit(parent);
    auto* document = new QTextDocument(edit);
    document->setDocumentLayout(new GroupWrapLayout(document, *edit));
    edit->setDocument(document);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Hex-colon text offers no break opportunity at all, and searching a long line for one
    // makes every layout of it quadratic; the lines break at the edge instead.
    edit->setWordWrapMode(QTextOption::WrapAnywhere);
    edit->setTabChangesFocus(true);
    edit->setUndoRedoEnabled(false);
    // The scroll bar paints every pixel of its own: the box and the frame behind it need not be
    // painted first whenever a stream moves it.
    edit->verticalScrollBar()->setAttribute(Qt::WA_OpaquePaintEvent);
    return edit;
}

}  // namespace

QtTextBox::QtTextBox(const Scope& scope, std::string name, QWidget* parent, bool multiLine)
    : QtControl(scope, std::move(name), makeEditor(parent, multiLine)) {
    m_plain = qobject_cast<QPlainTextEdit*>(widget());
    m_line = qobject_cast<QLineEdit*>(widget());
    hook(widget(), [this](QObject* watched, QEvent* event) {
        if (watched != widget()) {
            return false;
        }
        if (event->type() == QEvent::KeyPress) {
            showPending();
            return keyPressed(*static_cast<QKeyEvent*>(event));
        }
        if (event->type() == QEvent::InputMethod) {
            showPending();
            return inputMethod(*static_cast<QInputMethodEvent*>(event));
        }
        return false;
    });
    if (m_line != nullptr) {
        QObject::connect(m_line, &QLineEdit::textChanged, m_scope.context,
                         [this] { run(m_onChanged); });
        return;
    }
    QObject::connect(m_plain, &QPlainTextEdit::textChanged, m_scope.context, [this] {
        if (m_showingPending) {
            return;
        }
        // The operator edited the document (Delete, a paste), which was shown up to date first.
        if (!m_resetPending) {
            m_text = documentText() + m_pending;
        }
        run(m_onChanged);
    });
    // Whatever the operator does with the mouse acts on the full text.
    hook(m_plain->viewport(), [this](QObject*, QEvent* event) {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::ContextMenu:
            case QEvent::DragEnter:
                showPending();
                break;
            default:
                break;
        }
        return false;
    });
    m_showDelay = kMinShowDelay;
    m_showTimer = new QTimer(m_scope.context);
    m_showTimer->setSingleShot(true);
    QObject::connect(m_showTimer, &QTimer::timeout, m_scope.context, [this] {
        if (!m_resetPending && m_pending.isEmpty()) {
            m_streaming = false;  // a frame without news: the stream has paused
            return;
        }
        showPending();
    });
}

void QtTextBox::setText(const QString& text) {
    if (m_line != nullptr) {
        m_line->setText(text);
        return;
    }
    QString normalized = withCrLf(text);
    if (normalized == m_text) {
        return;
    }
    if (!cutFromFront(normalized)) {
        m_resetPending = true;
        m_pending.clear();
        m_frontCut = 0;
    }
    m_text = std::move(normalized);
    m_caretToEnd = false;
    if (m_streaming) {
        // The receive area under a flood is cut and refilled many times a frame: the document
        // follows once, at the frame's show.
        if (!m_showTimer->isActive()) {
            m_showTimer->start(m_showDelay);
        }
    } else {
        showPending();
    }
    run(m_onChanged);
}

bool QtTextBox::cutFromFront(const QString& kept) {
    if (m_resetPending || !m_text.endsWith(kept)) {
        return false;
    }
    const qsizetype dropped = m_text.size() - kept.size();
    const qsizetype shownKept = m_text.size() - m_pending.size();
    if (dropped > shownKept) {
        return false;  // more than the document holds: it is replaced
    }
    // The document holds each CR LF as one line break.
    m_frontCut += static_cast<int>(dropped - QStringView(m_text).left(dropped).count(u"\r\n"));
    return true;
}

QString QtTextBox::text() const {
    if (m_line != nullptr) {
        return m_line->text();
    }
    return m_text;
}

void QtTextBox::appendText(const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    if (m_line != nullptr) {
        m_line->setText(m_line->text() + text);
        m_line->end(false);
        return;
    }
    // The receive area takes a stream in small pieces: each goes into the document on the next
    // show, all together, and the console sees the change at once.
    const QString normalized = withCrLf(text);
    m_text += normalized;
    if (!m_resetPending) {
        m_pending += normalized;
    }
    m_caretToEnd = true;
    if (!m_showTimer->isActive()) {
        // After a quiet frame the first text goes as soon as the event that brought it is
        // done (together with whatever else that event appends); a stream waits for its frame.
        m_showTimer->start(m_streaming ? m_showDelay : std::chrono::milliseconds(0));
    }
    m_streaming = true;
    run(m_onChanged);
}

void QtTextBox::showPending() {
    if (m_plain == nullptr || (!m_resetPending && m_pending.isEmpty() && m_frontCut == 0)) {
        return;
    }
    m_showTimer->stop();
    QElapsedTimer took;
    took.start();
    const qsizetype inserted = m_resetPending ? m_text.size() : m_pending.size();
    m_showingPending = true;
    QTextDocument* document = m_plain->document();
    QTextCursor cursor(document);
    if (m_frontCut > 0 && document->findBlock(m_frontCut) != document->lastBlock()) {
        // Paragraphs dropped from the front, on their own: the edit below then lays out only
        // the last paragraph again, not every one in between.
        cutDocumentFront(cursor);
    }
    // One edit block: the document is laid out once, at its end, and the cursor's column is
    // left to be found when a key needs it rather than by laying the line out again.
    cursor.beginEditBlock();
    cutDocumentFront(cursor);
    if (m_resetPending) {
        cursor.select(QTextCursor::Document);
        cursor.insertText(m_text);
    }
    // Where the insert begins: the last paragraph grows, later ones are new.
    const int firstChanged = m_resetPending ? 0 : document->blockCount() - 1;
    if (!m_resetPending && !m_pending.isEmpty()) {
        // An insert at the end: nothing before it is copied.
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(m_pending);
    }
    if (m_streaming && document->characterCount() <= kMaxCachedLayoutChars) {
        // A stream's paragraphs keep their shaped glyphs: otherwise each frame shapes them once
        // to lay them out and again, line by line, to paint them. Only while the box is small
        // (the receive area's cuts keep it so), as the glyphs take several times its text.
        for (QTextBlock block = document->findBlockByNumber(firstChanged); block.isValid();
             block = block.next()) {
            block.layout()->setCacheEnabled(true);
        }
    }
    cursor.endEditBlock();
    m_showingPending = false;
    m_resetPending = false;
    m_pending.clear();
    if (!m_caretToEnd) {
        cursor.movePosition(QTextCursor::Start);
        m_plain->setTextCursor(cursor);
    } else if (const QTextCursor caret = m_plain->textCursor();
               caret.atEnd() && !caret.hasSelection()) {
        // The caret was at the end and moved along with the insert; showing the last line is
        // all that is left, without measuring the caret's place on it.
        QScrollBar* bar = m_plain->verticalScrollBar();
        bar->setValue(bar->maximum());
    } else {
        m_plain->setTextCursor(cursor);
    }
    m_showDelay =
        std::clamp(std::chrono::milliseconds(2 * took.elapsed()), kMinShowDelay, kMaxShowDelay);
    if (inserted > shownAtOnce()) {
        m_showDelay = std::max<std::chrono::milliseconds>(m_showDelay, kFastStreamShowDelay);
    }
    if (m_streaming) {
        // What comes within the next frame waits for it.
        m_showTimer->start(m_showDelay);
    }
}

qsizetype QtTextBox::shownAtOnce() const {
    // About as many characters as the view's lines hold when full, from the last paragraph.
    const QTextLayout* layout = m_plain->document()->lastBlock().layout();
    if (layout == nullptr || layout->lineCount() < 2) {
        return std::numeric_limits<qsizetype>::max();
    }
    return qsizetype{layout->lineAt(0).textLength()} * m_plain->verticalScrollBar()->pageStep();
}

void QtTextBox::cutDocumentFront(QTextCursor& cursor) {
    if (m_frontCut == 0) {
        return;
    }
    cursor.setPosition(0);
    cursor.setPosition(m_frontCut, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    m_frontCut = 0;
}

QString QtTextBox::documentText() const {
    QString text = m_plain->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    return text;
}

void QtTextBox::moveCaretToEnd() {
    if (m_line != nullptr) {
        m_line->end(false);
        return;
    }
    if (m_resetPending || !m_pending.isEmpty() || m_frontCut > 0) {
        m_caretToEnd = true;
        return;
    }
    m_plain->moveCursor(QTextCursor::End);
}

void QtTextBox::setLocked(bool locked) {
    if (m_line != nullptr) {
        m_line->setReadOnly(locked);
        return;
    }
    m_plain->setReadOnly(locked);
    if (locked) {
        // Read-only hides the caret; a locked box still shows where it stands.
        m_plain->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
}

bool QtTextBox::isLocked() const {
    return m_line != nullptr ? m_line->isReadOnly() : m_plain->isReadOnly();
}

void QtTextBox::setMaxLength(int characters) {
    if (m_line != nullptr) {
        m_line->setMaxLength(characters > 0 ? characters : 32767);
    } else {
        m_maxLength = std::max(characters, 0);
    }
}

void QtTextBox::setAlignment(ui::Align align) {
    if (m_line != nullptr) {
        m_line->setAlignment(toQt(align));
        return;
    }
    QTextOption option = m_plain->document()->defaultTextOption();
    option.setAlignment(toQt(align) & Qt::AlignHorizontal_Mask);
    m_plain->document()->setDefaultTextOption(option);
}

void QtTextBox::setFont(const ui::Font& font) {
    QFont qfont = toQFont(font);
    if (m_plain != nullptr) {
        // Hex text and Chinese need no shaping; shaping every character of a paragraph again
        // at each show was a third of a stream's layout.
        qfont.setStyleStrategy(QFont::PreferNoShaping);
    }
    widget()->setFont(qfont);
}

void QtTextBox::setFocus() {
    widget()->setFocus(Qt::OtherFocusReason);
}

void QtTextBox::selectAll() {
    showPending();
    if (m_line != nullptr) {
        m_line->selectAll();
    } else {
        m_plain->selectAll();
    }
}

void QtTextBox::onDoubleClick(std::function<void()> handler) {
    m_onDoubleClick = std::move(handler);
    if (m_watchingDoubleClicks) {
        return;
    }
    m_watchingDoubleClicks = true;
    QWidget* target = m_plain != nullptr ? m_plain->viewport() : widget();
    hook(target, [this, target](QObject* watched, QEvent* event) {
        if (watched == target && event->type() == QEvent::MouseButtonDblClick) {
            run(m_onDoubleClick);
        }
        return false;
    });
}

void QtTextBox::watchMouse() {
    watchMouseOn(m_plain != nullptr ? m_plain->viewport() : widget());
}

bool QtTextBox::keyPressed(QKeyEvent& event) {
    if (m_injecting) {
        return false;
    }
    const int typed = keyAsciiOf(event);
    // A dialog's default button takes Enter from a single line before the box's key filter
    // sees it: the filter discards 13 as a character, not as the key that confirms the dialog.
    if (typed == kEnter && m_line != nullptr && m_scope.window != nullptr &&
        m_scope.window->pressDefaultButton()) {
        return true;
    }
    if (typed == 0) {
        // QPlainTextEdit inserts the character of an Alt or Meta chord (Alt+P that no menu
        // took): behind a key filter that would let in what typing may not.
        return m_keyFilter && makesCharacterWithAltOrMeta(event);
    }
    int keyAscii = typed;
    if (m_keyFilter) {
        if (m_scope.core->quitting) {
            return true;
        }
        const QPointer<QObject> windowAlive = m_scope.context;
        const ui::KeyFilter filter = m_keyFilter;
        filter(keyAscii);
        if (windowAlive.isNull()) {
            return true;
        }
    }
    if (keyAscii == 0 || isFullFor(keyAscii)) {
        return true;
    }
    if (keyAscii == typed) {
        return false;
    }
    inject(keyAscii);
    return true;
}

void QtTextBox::setKeyFilter(ui::KeyFilter filter) {
    m_keyFilter = std::move(filter);
    auto* edit = dynamic_cast<PlainTextEdit*>(m_plain);
    if (edit == nullptr) {
        return;
    }
    if (m_keyFilter) {
        edit->pasteFilter = [this](const QString& text) { return filterPasted(text); };
    } else {
        edit->pasteFilter = nullptr;
    }
}

std::optional<QString> QtTextBox::filterPasted(const QString& text) {
    if (m_scope.core->quitting) {
        return std::nullopt;
    }
    showPending();
    const QPointer<QObject> windowAlive = m_scope.context;
    const ui::KeyFilter filter = m_keyFilter;
    QString accepted;
    for (const char32_t character : text.toUcs4()) {
        // A paste never acts as Enter: only a typed Enter ends what the box is doing.
        if (character == U'\r' || character == U'\n') {
            continue;
        }
        int keyAscii = static_cast<int>(character);
        filter(keyAscii);
        if (windowAlive.isNull()) {
            return std::nullopt;
        }
        if (keyAscii > 0 && keyAscii != kEnter && keyAscii != kBackspace &&
            QChar::isPrint(static_cast<char32_t>(keyAscii))) {
            const auto code = static_cast<char32_t>(keyAscii);
            accepted += QString::fromUcs4(&code, 1);
        }
    }
    if (m_maxLength > 0 && !m_plain->textCursor().hasSelection()) {
        accepted.truncate(std::max(0, m_maxLength - length()));
    }
    return accepted;
}

bool QtTextBox::inputMethod(QInputMethodEvent& event) {
    // Text committed by an input method is typing too: each character goes through the filter.
    if (m_injecting || !m_keyFilter || event.commitString().isEmpty()) {
        return false;
    }
    if (m_scope.core->quitting) {
        return true;
    }
    const QPointer<QObject> windowAlive = m_scope.context;
    const ui::KeyFilter filter = m_keyFilter;
    QString accepted;
    for (const uint character : event.commitString().toUcs4()) {
        int keyAscii = static_cast<int>(character);
        filter(keyAscii);
        if (windowAlive.isNull()) {
            return true;
        }
        if (keyAscii > 0 && QChar::isPrint(static_cast<char32_t>(keyAscii))) {
            const char32_t code = static_cast<char32_t>(keyAscii);
            accepted += QString::fromUcs4(&code, 1);
        }
    }
    event.setCommitString(accepted, event.replacementStart(), event.replacementLength());
    return false;
}

void QtTextBox::inject(int keyAscii) {
    int key = Qt::Key_unknown;
    QString text;
    if (keyAscii == kEnter) {
        key = Qt::Key_Return;
        text = QStringLiteral("\r");
    } else if (keyAscii == kBackspace) {
        key = Qt::Key_Backspace;
        text = QStringLiteral("\b");
    } else if (keyAscii > 0) {
        const char32_t code = static_cast<char32_t>(keyAscii);
        text = QString::fromUcs4(&code, 1);
        if (keyAscii < 0x7f) {
            key = QChar::toUpper(code);
        }
    }
    QKeyEvent replaced(QEvent::KeyPress, key, Qt::NoModifier, text);
    m_injecting = true;
    QCoreApplication::sendEvent(widget(), &replaced);
    m_injecting = false;
}

bool QtTextBox::isFullFor(int keyAscii) const {
    if (m_plain == nullptr || m_maxLength == 0 || keyAscii == kBackspace ||
        m_plain->textCursor().hasSelection()) {
        return false;
    }
    return length() + (keyAscii == kEnter ? 2 : 1) > m_maxLength;
}

int QtTextBox::length() const {
    return static_cast<int>(m_text.size());
}

// --- QtScrollBar ---

QtScrollBar::QtScrollBar(const Scope& scope, std::string name, QWidget* parent)
    : QtControl(scope, std::move(name), new QScrollBar(Qt::Vertical, parent)) {
    m_bar = static_cast<QScrollBar*>(widget());
    // A click in the trough steps by one, as the arrows do: the bars pick one value at a time.
    m_bar->setPageStep(1);
    QObject::connect(m_bar, &QScrollBar::valueChanged, m_scope.context,
                     [this] { run(m_onChanged); });
}

void QtScrollBar::setRange(int minimum, int maximum) {
    m_bar->setRange(minimum, maximum);
}

void QtScrollBar::setValue(int value) {
    m_bar->setValue(value);
}

int QtScrollBar::value() const {
    return m_bar->value();
}

// --- QtPicture ---

QtPicture::QtPicture(const Scope& scope, std::string name, QWidget* parent, const QString& resource)
    : QtControl(scope, std::move(name), new QLabel(parent)) {
    auto* label = static_cast<QLabel*>(widget());
    label->setPixmap(QPixmap(resource));
    label->setAlignment(Qt::AlignCenter);
}

}  // namespace kcon::qtui
