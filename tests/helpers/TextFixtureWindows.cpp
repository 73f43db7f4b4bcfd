// Windows whose screenshots the text-recognition benchmark scores (scripts/capture-text-
// screenshots.sh runs this under Xvfb). Each scene is a window of ordinary Qt widgets, or
// Larkspool's own settings window, holding texts known here; once it is on the screen, the
// program writes where each of its texts is drawn:
//
//   text_fixture_windows SCENE TRUTH.tsv [X Y]
//
// puts the scene's window at X, Y (screen pixels, its client area) and writes TRUTH.tsv, one
// line per visible line of text: "block<TAB>language<TAB>left<TAB>top<TAB>right<TAB>bottom<TAB>
// text", the box in screen pixels around the widget part the text is drawn in (grab_text_fixture
// narrows it to the text's own pixels). Texts of different widgets are different blocks: a line
// read across two of them is read across columns. The language is "zh" for a line holding Chinese,
// "en" otherwise. Then it runs until it is ended.
//
// Scenes: workbench (a light window with a list with a selected row, grey small print, a dark
// build-output panel with coloured words, an accent-coloured button), dark-ui (a form in a dark
// theme), paragraphs (mixed English and Chinese prose), dialog (a small question dialog),
// preferences (a form with a row of check boxes and drop-down lists),
// settings-en-N and settings-zh-N (Larkspool's settings window in English and in Chinese, showing
// its pane number N).
#include "app/AppDelegate.h"
#include "l10n/LanguageManager.h"
#include "settings/SettingsWindow.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>
#include <memory>

namespace {

// True as soon as any one character is of the Han script, so "Press Enter 确认" counts as Chinese.
// An empty text is never Chinese.
bool holdsChinese(const QString &text)
{
    for (const QChar c : text) {
        if (c.script() == QChar::Script_Han)
            return true;
    }
    return false;
}

// The truth of the scene's windows, collected from their widgets once they are on the screen.
class Truth
{
public:
    // A text drawn within local (the widget's pixels); a text of several lines splits it evenly.
    void add(const QWidget *widget, const QRect &local, const QString &text)
    {
        // split always yields at least one element, even for an empty text, so the division below
        // never divides by zero.
        const QStringList lines = text.split(QLatin1Char('\n'));
        if (local.isEmpty())
            return;
        // The division is an integer one, so a remainder of rows at the bottom is given to no
        // line. For example, 41 rows and "a\nb" give boxes 20 rows high at rows 0 and 20, and row
        // 40 is left over.
        const int height = local.height() / int(lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i)
            addLine(widget,
                    QRect(local.left(), local.top() + int(i) * height, local.width(), height),
                    lines[i]);
    }

    // Every visible text of the widget and its children.
    void collect(QWidget *root)
    {
        // The root comes first, then every descendant at any depth, in the order findChildren
        // returns them. Block numbers follow this order, because a widget is numbered when its
        // first line is added.
        QList<QWidget *> widgets {root};
        widgets += root->findChildren<QWidget *>();
        for (QWidget *widget : std::as_const(widgets)) {
            // A widget is skipped when it is hidden itself or sits under a hidden ancestor, so
            // text of hidden parts adds no line.
            if (widget->isVisibleTo(root->window()) && widget->isVisible())
                collectOne(widget);
        }
    }

    // Writes the lines in the order they were added. It fails only when the file cannot be opened
    // for writing.
    bool write(const QString &path) const
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
            return false;
        QTextStream out(&file);
        for (const QString &line : m_lines)
            out << line << '\n';
        return true;
    }

private:
    void addLine(const QWidget *widget, const QRect &local, const QString &text)
    {
        // Blank lines and empty boxes return before blockOf is called, so a widget that shows no
        // text never takes a block number.
        const QString line = text.trimmed();
        if (line.isEmpty() || local.isEmpty())
            return;
        // Only the top-left corner is mapped to the screen, and the size is kept, so the box is in
        // screen pixels at a scale of one. Right and bottom are written exclusive: a box at (100,
        // 50) of 30 by 12 writes 100, 50, 130, 62.
        const QRect box(widget->mapToGlobal(local.topLeft()), local.size());
        m_lines << QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7")
                       .arg(blockOf(widget))
                       .arg(holdsChinese(line) ? QStringLiteral("zh") : QStringLiteral("en"))
                       .arg(box.left())
                       .arg(box.top())
                       .arg(box.right() + 1)
                       .arg(box.bottom() + 1)
                       .arg(line);
    }

    // Each widget gets one number, 0, 1, 2 and so on, the first time one of its lines is added.
    // Later lines reuse it, so all rows of a list or all tabs of a bar share one block.
    int blockOf(const QWidget *widget)
    {
        const auto found = m_blocks.constFind(widget);
        if (found != m_blocks.constEnd())
            return *found;
        const int block = int(m_blocks.size());
        m_blocks.insert(widget, block);
        return block;
    }

    void collectOne(QWidget *widget)
    {
        // A label showing a pixmap is left out, and so is any label whose text holds a '<'. Only
        // labels whose string is their plain drawn text are recorded.
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            if (label->pixmap().isNull() && !label->text().contains(QLatin1Char('<')))
                addLines(label, label->contentsRect(), label->text());
        } else if (auto *check = qobject_cast<QCheckBox *>(widget)) {
            // The option needs the text so the style can size the contents rectangle, which covers
            // the label to the right of the indicator.
            QStyleOptionButton option;
            option.initFrom(check);
            option.text = check->text();
            const QRect contents
                = check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
            add(check, contents, check->text());
        } else if (auto *button = qobject_cast<QPushButton *>(widget)) {
            // The box is inset 4 pixels on every side. Every '&' is removed, since mnemonic marks
            // are not drawn as characters.
            add(button, button->rect().adjusted(4, 4, -4, -4), button->text().remove(u'&'));
        } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            // An empty field adds nothing, even when a placeholder is drawn in it.
            if (!edit->text().isEmpty())
                add(edit, edit->rect().adjusted(4, 4, -4, -4), edit->text());
        } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            // The edit field sub-control leaves out the drop-down arrow, so the box holds just the
            // current item's text area.
            const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                               QStyle::SC_ComboBoxEditField, combo);
            add(combo, field, combo->currentText());
        } else if (auto *list = qobject_cast<QListWidget *>(widget)) {
            for (int row = 0; row < list->count(); ++row) {
                // visualItemRect is in viewport pixels, so it is shifted by the viewport's offset
                // inside the list. It is then clipped to the viewport, so a row cut off at the
                // bottom shrinks or becomes empty and is dropped by addLine. The remaining box is
                // inset 2 pixels across and 1 down.
                const QRect item = list->visualItemRect(list->item(row))
                                       .translated(list->viewport()->pos())
                                       .intersected(list->viewport()->geometry());
                add(list, item.adjusted(2, 1, -2, -1), list->item(row)->text());
            }
        } else if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
            // Tab texts are boxed by their tab rectangles, inset 4 pixels, except 3 at the bottom.
            for (int tab = 0; tab < tabs->count(); ++tab)
                add(tabs, tabs->tabRect(tab).adjusted(4, 4, -4, -3), tabs->tabText(tab));
        } else if (auto *group = qobject_cast<QGroupBox *>(widget)) {
            QStyleOptionGroupBox option;
            option.initFrom(group);
            option.text = group->title();
            // With only the label sub-control set, the style returns the title's rectangle rather
            // than the whole frame.
            option.subControls = QStyle::SC_GroupBoxLabel;
            add(group,
                group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                               QStyle::SC_GroupBoxLabel, group),
                group->title());
        } else if (auto *rich = qobject_cast<QTextEdit *>(widget)) {
            // Lines are measured in the viewport, which therefore becomes the widget both for the
            // screen mapping and for the block number. Block rectangles from the document layout
            // are shifted back by the scroll bar values to match what is drawn.
            addDocumentLines(rich->viewport(), rich->document(), [rich](const QTextBlock &b) {
                QRectF rect = rich->document()->documentLayout()->blockBoundingRect(b);
                return rect.translated(-rich->horizontalScrollBar()->value(),
                                       -rich->verticalScrollBar()->value());
            });
        }
    }

    // A label's lines as it lays them out: broken where its text breaks, and wrapped at its
    // width when it wraps words.
    void addLines(QLabel *label, const QRect &contents, const QString &text)
    {
        // Each paragraph is laid out with the label's own font and wrap mode at the contents
        // width. Rows are stacked by the font's line spacing rather than by the layout's own line
        // heights.
        const QFontMetrics metrics(label->font());
        QList<QPair<int, QString>> lines; // top within the text, text
        int height = 0;
        for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
            QTextLayout layout(paragraph, label->font());
            QTextOption option;
            option.setWrapMode(label->wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(contents.width());
                // textStart and textLength cut each laid-out line out of its paragraph, so a
                // wrapped paragraph gives one truth line per screen line.
                lines.append({height, paragraph.mid(line.textStart(), line.textLength())});
                height += metrics.lineSpacing();
            }
            layout.endLayout();
        }
        // Vertical alignment is followed, and the default is the top. For example, a 40-pixel
        // contents height with two lines of 15-pixel spacing gives a total of 30, and centring
        // moves the lines down 5. Horizontal alignment is not followed: each box spans the whole
        // contents width.
        int top = contents.top();
        if (label->alignment() & Qt::AlignVCenter)
            top += (contents.height() - height) / 2;
        else if (label->alignment() & Qt::AlignBottom)
            top += contents.height() - height;
        for (const auto &[y, line] : std::as_const(lines))
            addLine(label, QRect(contents.left(), top + y, contents.width(), metrics.lineSpacing()),
                    line);
    }

    // Any callable that maps a text block to its rectangle in the viewport can supply the
    // geometry.
    template<typename Geometry>
    void addDocumentLines(QWidget *viewport, QTextDocument *document, Geometry geometry)
    {
        // The document's lines, in the viewport's pixels.
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            const QRectF blockRect = geometry(block);
            const QTextLayout *layout = block.layout();
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                // naturalTextRect is relative to its block, so it is moved by the block's corner
                // and rounded out to whole pixels. It is widened 2 pixels on each side and clipped
                // to the viewport, so unwrapped text past the right edge is cut off there.
                const QRect rect = line.naturalTextRect()
                                       .translated(blockRect.topLeft())
                                       .toAlignedRect()
                                       .adjusted(-2, 0, 2, 0)
                                       .intersected(viewport->rect());
                add(viewport, rect, block.text().mid(line.textStart(), line.textLength()));
            }
        }
    }

    // The finished truth lines, tab-separated, in the order they were added.
    QStringList m_lines;
    // Block number of each widget that has added a line.
    QHash<const QWidget *, int> m_blocks;
};

// The grey of small print on a light and on a dark window.
const QColor lightGrey(128, 128, 132);
// The same colour as the dark palette's placeholder text.
const QColor darkGrey(140, 143, 150);

// The size is set in pixels on a copy of the label's default font, so it does not depend on the
// screen's dots per inch.
QLabel *label(const QString &text, int pixelSize = 13)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    return label;
}

// Small print in grey.
QLabel *secondary(const QString &text, const QColor &grey)
{
    // Only WindowText is set on the label's palette. The other roles still come from the label's
    // own palette.
    QLabel *small = label(text, 11);
    QPalette palette = small->palette();
    palette.setColor(QPalette::WindowText, grey);
    small->setPalette(palette);
    return small;
}

// No focus policy means no focus frame is drawn. setCurrentRow gives the chosen row the selection
// fill. With both scroll bars off, the viewport keeps its full width.
QListWidget *list(const QStringList &rows, int selected)
{
    auto *list = new QListWidget;
    list->addItems(rows);
    list->setCurrentRow(selected);
    list->setFocusPolicy(Qt::NoFocus);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return list;
}

// Build output on a dark panel, with coloured words as a build tool colours them.
QTextEdit *buildOutput()
{
    // Lines are not wrapped, so each line of the log stays one line in the layout. Truth reads its
    // text from the document's blocks, so the coloured spans do not change the recorded text.
    auto *output = new QTextEdit;
    output->setReadOnly(true);
    output->setLineWrapMode(QTextEdit::NoWrap);
    output->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    output->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    output->setFrameShape(QFrame::NoFrame);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setPixelSize(12);
    // The monospace font is set on the document, not on the widget, so it applies to the text
    // inserted by setHtml below.
    output->document()->setDefaultFont(mono);
    output->setStyleSheet(QStringLiteral("QTextEdit { background: #1e1f22; color: #d4d4d4; }"));
    output->setHtml(QStringLiteral(
        "<pre style='margin:6px'>"
        "<span style='color:#6ac46a'>$</span> cmake --build build -j4\n"
        "[ 42%] Building CXX object src/CMakeFiles/larkspool.dir/main.cpp.o\n"
        "[ 57%] <span style='color:#4fa3f7'>Linking CXX static library "
        "liblarkspool_model.a</span>\n"
        "src/store/HistoryStore.cpp:118:9: <span style='color:#f14c4c'>error:</span> "
        "use of undeclared identifier 'row'\n"
        "src/store/HistoryStore.cpp:131:5: <span style='color:#e5c07b'>warning:</span> "
        "unused variable 'count'\n"
        "<span style='color:#f14c4c'>FAILED:</span> src/CMakeFiles/larkspool.dir/store.cpp.o\n"
        "ninja: build stopped: subcommand failed.\n"
        "</pre>"));
    // Ownership passes to the caller's layout once the widget is added.
    return output;
}

QPushButton *accentButton(const QString &text)
{
    // The style sheet draws white text on a blue fill. Truth still boxes it like any other button,
    // 4 pixels inside its rectangle.
    auto *button = new QPushButton(text);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { background: #2f6fde; color: white; border: none; border-radius: 5px;"
        " padding: 6px 18px; }"));
    return button;
}

// The folder list sits on the left with row 2 selected. The right column takes all extra width,
// and within it the build log takes all extra height.
std::unique_ptr<QWidget> workbench()
{
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("Release notes - Larkspool"));
    auto *layout = new QHBoxLayout(window.get());
    QListWidget *folders
        = list({QStringLiteral("Inbox"), QStringLiteral("Drafts"), QStringLiteral("Release notes"),
                QStringLiteral("Archive"), QStringLiteral("收件箱"), QStringLiteral("草稿")},
               2);
    // The fixed width keeps the list column the same size whatever the window's width.
    folders->setFixedWidth(170);
    layout->addWidget(folders);
    auto *right = new QVBoxLayout;
    layout->addLayout(right, 1);
    right->addWidget(label(QStringLiteral("Release notes for version 0.2"), 17));
    right->addWidget(
        secondary(QStringLiteral("Updated 3 minutes ago by the build server"), lightGrey));
    right->addWidget(label(QStringLiteral("Images copied from any application are kept.")));
    right->addWidget(label(QStringLiteral("剪贴板历史已同步到所有设备。")));
    right->addWidget(label(QStringLiteral("上次更新：今天 09:42")));
    right->addWidget(buildOutput(), 1);
    right->addWidget(secondary(QStringLiteral("Build log kept for 7 days"), lightGrey));
    auto *buttons = new QHBoxLayout;
    right->addLayout(buttons);
    buttons->addStretch();
    buttons->addWidget(new QPushButton(QStringLiteral("Cancel")));
    buttons->addWidget(new QPushButton(QStringLiteral("取消")));
    buttons->addWidget(accentButton(QStringLiteral("Save Changes")));
    // Set after the widgets are added, so the layouts share out this size.
    window->resize(900, 520);
    return window;
}

// Fusion paints from these roles, so a window given this palette and its children are drawn dark.
QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(43, 45, 48));
    palette.setColor(QPalette::WindowText, QColor(223, 225, 229));
    palette.setColor(QPalette::Base, QColor(30, 31, 34));
    palette.setColor(QPalette::AlternateBase, QColor(50, 52, 56));
    palette.setColor(QPalette::Text, QColor(223, 225, 229));
    palette.setColor(QPalette::Button, QColor(60, 63, 68));
    palette.setColor(QPalette::ButtonText, QColor(223, 225, 229));
    palette.setColor(QPalette::Highlight, QColor(53, 116, 240));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, QColor(140, 143, 150));
    palette.setColor(QPalette::Light, QColor(70, 72, 76));
    palette.setColor(QPalette::Mid, QColor(55, 57, 60));
    palette.setColor(QPalette::Dark, QColor(25, 26, 28));
    return palette;
}

std::unique_ptr<QWidget> darkUi()
{
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("Export"));
    // Children inherit the window's palette. The grey small print overrides only WindowText.
    window->setPalette(darkPalette());
    auto *layout = new QVBoxLayout(window.get());
    auto *tabs = new QTabBar;
    tabs->addTab(QStringLiteral("General"));
    tabs->addTab(QStringLiteral("Advanced"));
    tabs->addTab(QStringLiteral("高级设置"));
    tabs->setDrawBase(false);
    layout->addWidget(tabs, 0, Qt::AlignLeft);
    // Each caption is fixed at 110 pixels so the fields of all rows start at the same x. The field
    // takes the rest of the row.
    const auto row = [layout](const QString &name, QWidget *field) {
        auto *line = new QHBoxLayout;
        QLabel *caption = label(name);
        caption->setFixedWidth(110);
        line->addWidget(caption);
        line->addWidget(field, 1);
        layout->addLayout(line);
    };
    row(QStringLiteral("File name"), new QLineEdit(QStringLiteral("Quarterly report.pdf")));
    auto *folder = new QComboBox;
    folder->addItem(QStringLiteral("Documents"));
    row(QStringLiteral("文件夹"), folder);
    layout->addWidget(new QCheckBox(QStringLiteral("Open the file when the export is done")));
    layout->addWidget(new QCheckBox(QStringLiteral("导出前询问是否替换文件")));
    layout->addWidget(secondary(QStringLiteral("Last exported yesterday at 18:20"), darkGrey));
    // The group box title becomes a line of its own block, separate from the list inside it, where
    // row 1 is selected.
    auto *group = new QGroupBox(QStringLiteral("Recent files"));
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(
        list({QStringLiteral("Budget 2024.xlsx"), QStringLiteral("Meeting notes.txt"),
              QStringLiteral("会议纪要.docx"), QStringLiteral("Screenshot 2024-11-08.png")},
             1));
    layout->addWidget(group, 1);
    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    buttons->addWidget(secondary(QStringLiteral("4 files, 2.3 MB"), darkGrey));
    buttons->addStretch();
    buttons->addWidget(new QPushButton(QStringLiteral("Close")));
    buttons->addWidget(accentButton(QStringLiteral("Export")));
    // The window is 560 by 470, and the group box with its list gets the spare height.
    window->resize(560, 470);
    return window;
}

std::unique_ptr<QWidget> paragraphs()
{
    // The text edit is itself the window. Blank lines of the text are empty blocks, which give no
    // truth line because addLine drops blank text.
    auto *text = new QTextEdit;
    text->setReadOnly(true);
    text->setLineWrapMode(QTextEdit::NoWrap);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont font;
    // DejaVu Sans comes first, and WenQuanYi Micro Hei supplies the Han characters it lacks.
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(14);
    text->document()->setDefaultFont(font);
    text->setPlainText(
        QStringLiteral("Larkspool keeps everything you copy, so you can paste it again later.\n"
                       "Press Super+Shift+V to open the history, type to search it,\n"
                       "and press Enter to paste the entry you picked into the active window.\n"
                       "\n"
                       "Larkspool 会保存你复制的所有内容，方便以后再次粘贴。\n"
                       "按下 Super+Shift+V 打开历史记录，输入文字即可搜索，\n"
                       "按回车键把选中的条目粘贴到当前窗口。\n"
                       "\n"
                       "Images are kept as well: open one in the preview to read its text.\n"
                       "图片也会被保存：在预览中打开图片即可识别其中的文字。\n"
                       "Entries older than 30 days are removed unless they are pinned."));
    text->setWindowTitle(QStringLiteral("README - Larkspool"));
    text->resize(620, 300);
    // The raw top-level widget is handed to the caller's owner.
    return std::unique_ptr<QWidget>(text);
}

std::unique_ptr<QWidget> dialog()
{
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("Delete entries"));
    auto *layout = new QVBoxLayout(window.get());
    // The question is 14 px and bold, a heavier line than the 13 px labels under it.
    QLabel *question = label(QStringLiteral("Delete the 3 selected entries?"), 14);
    QFont bold = question->font();
    bold.setBold(true);
    question->setFont(bold);
    layout->addWidget(question);
    layout->addWidget(label(QStringLiteral("Pinned entries are kept.")));
    layout->addWidget(label(QStringLiteral("此操作无法撤销。")));
    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    buttons->addStretch();
    buttons->addWidget(new QPushButton(QStringLiteral("Keep")));
    buttons->addWidget(accentButton(QStringLiteral("Delete")));
    window->resize(380, 150);
    return window;
}

// A small preferences window: a form row of check boxes, two checked, and drop-down lists.
std::unique_ptr<QWidget> preferences()
{
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("Preferences"));
    auto *layout = new QVBoxLayout(window.get());
    // Each helper returns a new widget for a layout to take over.
    const auto checkBox = [](const QString &text, bool checked) {
        auto *box = new QCheckBox(text);
        box->setChecked(checked);
        return box;
    };
    const auto comboBox = [](const QStringList &items) {
        auto *combo = new QComboBox;
        combo->addItems(items);
        return combo;
    };
    auto *hotKey = new QGroupBox(QStringLiteral("Hot key"));
    auto *hotKeyForm = new QFormLayout(hotKey);
    auto *modifiers = new QHBoxLayout;
    modifiers->addWidget(checkBox(QStringLiteral("Super"), true));
    modifiers->addWidget(checkBox(QStringLiteral("Shift"), true));
    modifiers->addWidget(checkBox(QStringLiteral("Alt"), false));
    modifiers->addWidget(checkBox(QStringLiteral("Ctrl"), false));
    modifiers->addStretch();
    hotKeyForm->addRow(QStringLiteral("Modifiers"), modifiers);
    hotKeyForm->addRow(
        QStringLiteral("Key"),
        comboBox({QStringLiteral("V"), QStringLiteral("C"), QStringLiteral("Insert")}));
    layout->addWidget(hotKey);
    auto *images = new QGroupBox(QStringLiteral("Images"));
    auto *imagesForm = new QFormLayout(images);
    // A list as wide as its text: its arrow close after the text.
    QComboBox *format = comboBox({QStringLiteral("PNG (lossless, larger files)")});
    // A fixed policy holds the list at its size hint, which follows the width of its one item's
    // text.
    format->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    imagesForm->addRow(QStringLiteral("Save as"), format);
    imagesForm->addRow(checkBox(QStringLiteral("Recognise text in copied images"), true));
    imagesForm->addRow(checkBox(QStringLiteral("复制图片后显示通知"), true));
    imagesForm->addRow(checkBox(QStringLiteral("只保留最近的 50 张图片"), false));
    layout->addWidget(images);
    layout->addStretch();
    window->resize(460, 300);
    return window;
}

} // namespace

// Shows one scene, waits for it to be drawn, writes its truth, then runs until it is ended.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // The program's own name is counted, so 3 or 5 arguments mean SCENE and TRUTH with or without
    // X and Y.
    if (arguments.size() != 3 && arguments.size() != 5) {
        std::fputs("usage: text_fixture_windows SCENE TRUTH.tsv [X Y]\n", stderr);
        return 2;
    }
    const QString scene = arguments.at(1);
    const QString truthPath = arguments.at(2);
    // Without X and Y, the window is placed at (40, 40).
    const QPoint position = arguments.size() == 5
        ? QPoint(arguments.at(3).toInt(), arguments.at(4).toInt())
        : QPoint(40, 40);
    // The style is set before any scene is built, so every widget takes its sizes and
    // sub-rectangles from Fusion. The boxes Truth asks the style for depend on this.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    std::unique_ptr<QWidget> owned;
    std::unique_ptr<AppDelegate> delegate;
    QPointer<QWidget> window;
    // A name matching no scene here leaves owned empty and is tried as a settings scene below.
    if (scene == QLatin1String("workbench"))
        owned = workbench();
    else if (scene == QLatin1String("dark-ui"))
        owned = darkUi();
    else if (scene == QLatin1String("paragraphs"))
        owned = paragraphs();
    else if (scene == QLatin1String("dialog"))
        owned = dialog();
    else if (scene == QLatin1String("preferences"))
        owned = preferences();
    // A built scene is moved before it is shown, so it first appears at its place.
    if (owned) {
        window = owned.get();
        window->move(position);
        window->show();
    } else if (const QRegularExpressionMatch settings
               = QRegularExpression(QStringLiteral("^settings-(en|zh)-(\\d)$")).match(scene);
               settings.hasMatch()) {
        // The language is set before the delegate is made, so the settings window is built in it.
        // The pattern allows a single-digit pane number only.
        LanguageManager::shared().setLanguage(settings.captured(1) == QLatin1String("zh")
                                                  ? AppLanguage::chinese
                                                  : AppLanguage::english);
        delegate = std::make_unique<AppDelegate>();
        delegate->applicationDidFinishLaunching();
        delegate->showSettings();
        // If the delegate's window is not a SettingsWindow, window stays null and the scene is
        // reported as missing.
        auto *settingsWindow = dynamic_cast<SettingsWindow *>(delegate->settingsWindow());
        if (settingsWindow) {
            // The sidebar row picks which pane is shown. The window was already shown by
            // showSettings and is moved afterwards.
            settingsWindow->view().sidebar()->setCurrentRow(settings.captured(2).toInt());
            settingsWindow->move(position);
            window = settingsWindow;
        }
    }
    // Both a name matching no scene and a settings window that could not be found end here with
    // status 2.
    if (!window) {
        std::fprintf(stderr, "no scene %s\n", qPrintable(scene));
        return 2;
    }
    // The truth is written once the window has been on the screen for a moment, laid out and
    // painted at its place.
    QTimer::singleShot(1500, [&] {
        // The lambda captures main's locals by reference, which is sound because they outlive
        // app.exec(). The program exits with status 1 only when TRUTH.tsv cannot be opened.
        // Otherwise it keeps running, and the window stays on the screen until the program is
        // ended.
        Truth truth;
        truth.collect(window);
        if (!truth.write(truthPath))
            QCoreApplication::exit(1);
    });
    // Runs until the program is ended, or until it exits with status 1 after a failed write.
    return app.exec();
}
