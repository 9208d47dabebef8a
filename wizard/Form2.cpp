#include "wizard/Form2.h"

#include <algorithm>

#include "base/Failure.h"
#include "join/ColumnListing.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/Twips.h"
#include "wizard/ControlBuilder.h"
#include "wizard/ErrorReport.h"
#include "wizard/Form1.h"
#include "wizard/Form3.h"
#include "wizard/LookAndFeel.h"
#include "wizard/Wizard.h"

namespace korvelin {

namespace {
// Font metrics here differ a little from the designed ones: a caption may
// widen up to its list, and move left into the frame's margin, rather than
// lose its last letter.
void fitCaption(QLabel& label) {
    const int listLeft = Twips::toPixels(1800) - 2;
    const int wanted = label.sizeHint().width();
    if (wanted <= label.width()) return;
    const int left = std::clamp(listLeft - wanted, 8, label.x());
    label.setGeometry(left, label.y(), std::min(wanted, listLeft - left), label.height());
}
}  // namespace

Form2::Form2(Wizard& wizard) : WizardPage(wizard, QStringLiteral("Form2")) {
    designWindow(QStringLiteral("Korvelin"), 8040, 10320);
    buildControls();

    connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
    connect(Combo2, &QComboBox::activated, this, [this] { Combo2_Click(); });
    // Append needs no common column: its choices are greyed while it is
    // selected, whichever way it became so.
    connect(Option1, &QRadioButton::toggled, this, [this] { greyCommonColumns(); });
    // The rows to keep, the further key columns and the ways of comparing
    // keys mean something only to the match.
    for (QWidget* w :
         std::initializer_list<QWidget*>{Combo5, Combo6, Combo7, Combo8, Combo9, Check4, Check5}) {
        connect(Option3, &QRadioButton::toggled, w, &QWidget::setEnabled);
        w->setEnabled(false);
    }
    connect(Check1, &QCheckBox::clicked, this, [this] { HeaderCheck_Click(1); });
    connect(Check2, &QCheckBox::clicked, this, [this] { HeaderCheck_Click(2); });
    connect(PushButton6, &QPushButton::clicked, this, [this] { PushButton6_Click(); });
    connect(PushButton8, &QPushButton::clicked, this, [this] { PushButton8_Click(); });

    // Pointer: the hand over the buttons, the ordinary one over the rest.
    pointHandOver({PushButton6, PushButton8});
    for (ListView* view : {ListView1, ListView2}) {
        connect(view, &ListView::mouseMove, this, [this] { hover(kDefaultPointer); });
    }
    for (QGroupBox* f : {Frame1, Frame2, Frame3}) hoverSurface(f, kDefaultPointer);
}

void Form2::buildControls() {
    const ControlBuilder page(this);
    buildFileFrame(page, 1);
    buildFileFrame(page, 2);

    buildJoinOptions(page);

    PushButton8 = page.button("PushButton8", QStringLiteral("< &Back"), {120, 9795, 3855, 405});
    PushButton6 =
        page.button("PushButton6", QStringLiteral("Start &Joining"), {4080, 9795, 3840, 405});
    CommonDialog1 = CommonDialog(this);

    for (QComboBox* list : {Combo1, Combo2, Combo3, Combo4, Combo5, Combo6, Combo7, Combo8, Combo9})
        list->setEditable(false);
    // A second and a third key column pair with the ones below them in the
    // other file's frame; they take part in the match only.
    for (int side : {1, 2}) {
        for (int rank : {1, 2}) {
            QComboBox* more = keyList(side, rank);
            more->setPlaceholderText(rank == 1 ? QStringLiteral("and column\u2026")
                                               : QStringLiteral("and another\u2026"));
            more->setAccessibleName(
                QStringLiteral("%1 common column of file #%2")
                    .arg(rank == 1 ? QStringLiteral("Second") : QStringLiteral("Third"))
                    .arg(side));
            more->setToolTip(QStringLiteral(
                "Rows match when this column matches too (Match Rows By Common Column Values)"));
        }
    }
    for (QLabel* label : {Label1, Label2, Label3, Label4}) fitCaption(*label);
    // A label's Alt letter moves to its list.
    Label3->setBuddy(Combo1);
    Label1->setBuddy(Combo3);
    Label2->setBuddy(Combo2);
    Label4->setBuddy(Combo4);
    for (ListView* view : {ListView1, ListView2}) view->setFont(LookAndFeel::windowFont());
    for (QCheckBox* box : {Check1, Check2}) box->setEnabled(false);
    anchorControls();

    // The order on screen, top to bottom; Enter starts the join.
    ControlBuilder::tabOrder({Combo1,  Check1,      Combo3,     Combo6,  Combo7, ListView1,
                              Combo2,  Check2,      Combo4,     Combo8,  Combo9, ListView2,
                              Option1, Check3,      Option2,    Option3, Combo5, Check4,
                              Check5,  PushButton8, PushButton6});
    setMainButton(PushButton6);
}

// A file's frame with its table list, its header box and its key column
// lists, and its list view below the frame. The two differ in their place
// and names, and in the access keys of their captions.
void Form2::buildFileFrame(const ControlBuilder& page, int side) {
    struct Design {
        const char* frame;
        const char* tableLabel;
        const char* tableList;
        const char* headerCheck;
        const char* keyLabel;
        const char* keyLists[3];
        const char* listView;
        const char* tableCaption;
        const char* headerCaption;
        const char* keyCaption;
        double top;            // of the frame
        double tableLabelTop;  // within it
    };
    static constexpr Design kDesigns[2] = {
        {"Frame2",
         "Label3",
         "Combo1",
         "Check1",
         "Label1",
         {"Combo3", "Combo6", "Combo7"},
         "ListView1",
         "&Table Name:",
         "&First row holds column names",
         "&Common Column:",
         120,
         360},
        {"Frame1",
         "Label2",
         "Combo2",
         "Check2",
         "Label4",
         {"Combo4", "Combo8", "Combo9"},
         "ListView2",
         "Tabl&e Name:",
         "First row &holds column names",
         "Comm&on Column:",
         4050,
         420},
    };
    const Design& d = kDesigns[side - 1];
    const bool first = side == 1;
    QGroupBox*& frame = first ? Frame2 : Frame1;
    QLabel*& tableLabel = first ? Label3 : Label2;
    QLabel*& keyLabel = first ? Label1 : Label4;
    QComboBox*& tables = first ? Combo1 : Combo2;
    QCheckBox*& header = first ? Check1 : Check2;
    QComboBox** keys[3] = {first ? &Combo3 : &Combo4, first ? &Combo6 : &Combo8,
                           first ? &Combo7 : &Combo9};
    ListView*& view = first ? ListView1 : ListView2;

    frame = page.frame(d.frame, QStringLiteral("File #%1").arg(side), {120, d.top, 7800, 1335});
    const ControlBuilder inFrame(frame);
    tableLabel = inFrame.control<QLabel>(d.tableLabel, {240, d.tableLabelTop, 1050, 225},
                                         QString::fromUtf8(d.tableCaption));
    tables = inFrame.control<QComboBox>(d.tableList, {1800, 360, 2835, 345});
    header = inFrame.control<QCheckBox>(d.headerCheck, {4740, 375, 2940, 315},
                                        QString::fromUtf8(d.headerCaption));
    keyLabel =
        inFrame.control<QLabel>(d.keyLabel, {240, 900, 1500, 225}, QString::fromUtf8(d.keyCaption));
    *keys[0] = inFrame.control<QComboBox>(d.keyLists[0], {1800, 840, 2295, 345});
    *keys[1] = inFrame.control<QComboBox>(d.keyLists[1], {4155, 840, 1680, 345});
    *keys[2] = inFrame.control<QComboBox>(d.keyLists[2], {5895, 840, 1680, 345});
    view = page.control<ListView>(d.listView, {120, d.top + 1440, 7800, 2385}, listData(side));
}

// The join options: the three ways of joining, with what each may add.
void Form2::buildJoinOptions(const ControlBuilder& page) {
    Frame3 = page.frame("Frame3", QStringLiteral("Join Option"), {120, 7980, 7815, 1695});
    const ControlBuilder frame3(Frame3);
    Option1 = frame3.control<QRadioButton>("Option1", {240, 300, 2895, 225},
                                           QStringLiteral("&Append Tables Up and Down"));
    Option2 = frame3.control<QRadioButton>(
        "Option2", {240, 650, 5415, 225},
        QStringLiteral("Join Tables &Left and Right By Common Column Of Data"));
    Option3 = frame3.control<QRadioButton>("Option3", {240, 1000, 3975, 225},
                                           QStringLiteral("&Match Rows By Common Column Values"));
    Combo5 = frame3.control<QComboBox>("Combo5", {4320, 940, 3375, 345});
    // In the order of KeyJoinMode.
    Combo5->addItems({QStringLiteral("Matching rows only"), QStringLiteral("Every row of file #1"),
                      QStringLiteral("Every row of both files"),
                      QStringLiteral("Every row of file #2"),
                      QStringLiteral("Rows of file #1 without a match"),
                      QStringLiteral("Rows of file #2 without a match")});
    Combo5->setCurrentIndex(0);
    Check3 = frame3.control<QCheckBox>("Check3", {4320, 255, 3375, 315},
                                       QStringLiteral("Match columns by &name"));
    Check3->setToolTip(QStringLiteral(
        "Put each column of file #2 under the column of file #1 with the same name"));
    Check4 =
        frame3.control<QCheckBox>("Check4", {540, 1320, 1740, 315}, QStringLiteral("&Ignore case"));
    Check5 = frame3.control<QCheckBox>("Check5", {2340, 1320, 3300, 315},
                                       QStringLiteral("Com&patible forms match"));
    Check5->setToolTip(QStringLiteral(
        "Full-width and ordinary digits and letters match, and so do ligatures and their "
        "letters"));
    Option1->setChecked(true);
    greyCommonColumns();
}

// How the controls follow the page's size: the lists share what the page
// grows by, top and bottom; on a screen too short for the page the frames
// close up around the lists.
void Form2::anchorControls() {
    anchor(Frame2, 0, 1, 0, 0);
    // The common-column lists share the width a row gains.
    for (int side : {1, 2}) {
        anchor(keyList(side, 0), 0, 0.4, 0, 0);
        anchor(keyList(side, 1), 0.4, 0.7, 0, 0);
        anchor(keyList(side, 2), 0.7, 1, 0, 0);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{Combo1, Combo2}) anchor(w, 0, 0.5, 0, 0);
    for (QWidget* w : std::initializer_list<QWidget*>{Check1, Check2}) anchor(w, 0.5, 1, 0, 0);
    anchor(ListView1, 0, 1, 0, 0.5);
    anchor(Frame1, 0, 1, 0.5, 0.5);
    anchor(ListView2, 0, 1, 0.5, 1);
    anchor(Frame3, 0, 1, 1, 1);
    anchor(PushButton8, 0, 0, 1, 1);
    anchor(PushButton6, 1, 1, 1, 1);

    designShortPage();
}

// On a screen too short for the page, the frames close up around their
// lists and the gaps narrow, so that each grid still shows a few rows.
void Form2::designShortPage() {
    struct Band {
        QWidget* frame;
        double top;
    };
    for (const Band& band : {Band{Frame2, 30}, Band{Frame1, 3705}}) {
        placeWhenShort(band.frame, band.top, 1110);
    }
    for (QLabel* label : {Label3, Label2, Label1, Label4}) {
        // Each row moves up with the frame's first row, the second closer to it.
        const double up = label == Label3 || label == Label2 ? 30 : 135;
        placeWhenShort(label, Twips::fromPixels(label->y()) - up, 225);
    }
    for (QComboBox* list : {Combo1, Combo2}) placeWhenShort(list, 330, 345);
    for (QCheckBox* box : {Check1, Check2}) placeWhenShort(box, 345, 315);
    for (int side : {1, 2}) {
        for (int rank : {0, 1, 2}) placeWhenShort(keyList(side, rank), 705, 345);
    }
    placeWhenShort(ListView1, 1170, 2535);
    placeWhenShort(ListView2, 4845, 2535);
    placeWhenShort(Frame3, 7410, 1530);
    placeWhenShort(Option1, 285, 225);
    placeWhenShort(Check3, 240, 315);
    placeWhenShort(Option2, 585, 225);
    placeWhenShort(Option3, 885, 225);
    placeWhenShort(Combo5, 825, 345);
    for (QCheckBox* box : {Check4, Check5}) placeWhenShort(box, 1185, 315);
    for (QWidget* button : std::initializer_list<QWidget*>{PushButton8, PushButton6}) {
        placeWhenShort(button, 8985, 405);
    }
    designShort(9435);
}

Form2::~Form2() {
    // Child widgets die after the members, and a list view's model reads the
    // page's list data until then.
    delete ListView1;
    delete ListView2;
}

void Form2::Form_Load() {
    loadAsLaterPage();
}

void Form2::selectTable(int side, int index) {
    tableList(side)->setCurrentIndex(index);
    if (side == 1) {
        Combo1_Click();
    } else {
        Combo2_Click();
    }
}

void Form2::clearListing(int side) {
    ListViewData& view = listData(side);
    view.beginUpdate();
    view.clearItems();
    view.clearColumnHeaders();
    view.endUpdate();
    for (int rank : {0, 1, 2}) keyList(side, rank)->clear();
    foundHeaderRows_[side - 1] = 0;
    headerCheck(side)->setChecked(false);
    headerCheck(side)->setEnabled(false);
}

void Form2::clearTables(int side) {
    tableList(side)->clear();
    // Shown while the list stays empty: the file had no table to offer.
    tableList(side)->setPlaceholderText(QStringLiteral("HTML File #%1 has no tables").arg(side));
    clearListing(side);
}

void Form2::addTable(int side, int table, const QString& entry) {
    // The entry says what the table is; its number is what the listing reads the cells by.
    tableList(side)->addItem(entry, table);
}

int Form2::tableCount(int side) const {
    return tableList(side)->count();
}

void Form2::Combo1_Click() {
    listTable(1);
}
void Form2::Combo2_Click() {
    listTable(2);
}

void Form2::listTable(int side) {
    QComboBox* tables = tableList(side);
    ListViewData& view = listData(side);
    const int index = tables->currentIndex();
    if (index < 0) return;
    auto columns = ColumnListing::list(static_cast<const RowStore&>(store_).side(side), index,
                                       tables->currentData().toInt(), view);
    for (int rank : {0, 1, 2}) keyList(side, rank)->clear();
    foundHeaderRows_[side - 1] = view.headerRowCount();
    headerCheck(side)->setChecked(view.headerRowCount() > 0);
    headerCheck(side)->setEnabled(view.itemCount() > 0);
    if (columns) {
        fillCommonList(side, columns.value());
    } else {
        // A table too large to list stays unlisted, and the user is told
        // why its lists are empty rather than left to guess.
        showMessage(columns.error(), MessageBox::kExclamation, {});
    }
    for (int rank : {0, 1, 2}) keyList(side, rank)->setCurrentIndex(-1);
}

void Form2::fillCommonList(int side, const std::vector<std::string>& captions) {
    QStringList entries;
    entries.reserve(static_cast<qsizetype>(captions.size()));
    for (const std::string& caption : captions) entries << QString::fromStdString(caption);
    keyList(side, 0)->addItems(entries);
    // A further key column can be taken back: its first entry is none.
    entries.prepend(QStringLiteral("(none)"));
    for (int rank : {1, 2}) keyList(side, rank)->addItems(entries);
}

void Form2::HeaderCheck_Click(int side) {
    // Ticked again, the box brings back the rows the reader found, or takes
    // the first row of a table whose header is written with td cells.
    const int rows = headerCheck(side)->isChecked() ? std::max(foundHeaderRows_[side - 1], 1) : 0;
    const std::vector<std::string> captions = ColumnListing::setHeaderRows(listData(side), rows);
    // The chosen common columns stay chosen; only their captions change.
    int chosen[3];
    for (int rank : {0, 1, 2}) {
        chosen[rank] = keyList(side, rank)->currentIndex();
        keyList(side, rank)->clear();
    }
    fillCommonList(side, captions);
    for (int rank : {0, 1, 2}) {
        QComboBox* list = keyList(side, rank);
        list->setCurrentIndex(chosen[rank] < list->count() ? chosen[rank] : -1);
    }
}

void Form2::greyCommonColumns() {
    const bool used = !Option1->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{Combo3, Combo4, Label1, Label4})
        w->setEnabled(used);
    // Matching columns by name is a way of appending.
    if (Check3) Check3->setEnabled(!used);
}

void Form2::PushButton6_Click() {
    if (tableCount(1) == 0 && tableCount(2) == 0) {
        showMessage("There is nothing to join: neither HTML file has a table.",
                    MessageBox::kExclamation, {});
        return;
    }
    JoinChoices choices;
    choices.option = Option1->isChecked()   ? JoinOption::Append
                     : Option2->isChecked() ? JoinOption::SideBySide
                                            : JoinOption::Match;
    choices.common1 = Combo3->currentIndex();
    choices.common2 = Combo4->currentIndex();
    choices.keep = static_cast<KeyJoinMode>(std::clamp(Combo5->currentIndex(), 0, 5));
    choices.appendByNames = Check3->isChecked();
    if (choices.option == JoinOption::Match) {
        // Further key columns in the order of their lists, those left at
        // none skipped; the join refuses lists that do not pair.
        for (int side : {1, 2}) {
            std::vector<int>& more = side == 1 ? choices.moreKeys1 : choices.moreKeys2;
            for (int rank : {1, 2}) {
                const int chosen = keyList(side, rank)->currentIndex();
                if (chosen > 0) more.push_back(chosen - 1);
            }
        }
        choices.folding = {Check4->isChecked(), Check5->isChecked()};
    }
    lastOutcome_ = StartJoiningAction::run(listData1_, listData2_, choices, *this);
    if (lastOutcome_ == StartJoiningAction::Outcome::HandedOver) joined_ = choices;
}

Status Form2::writeJoinedRows(RowSink& sink) const {
    // The save writes through a file it replaces only when this succeeds, so
    // a failure comes back as one rather than leaving the write half done.
    try {
        return JoinEngine::appendRows(listData1_, listData2_, joined_, sink);
    } catch (...) {
        return Error{describeCurrentException()};
    }
}

void Form2::PushButton8_Click() {
    auto guard = ErrorReport::guard(windowName(), "PushButton8_Click");
    guard.step(100, [this] { openPage(wizard().form1()); });
    guard.step(102, [this] { hide(); });
}

void Form2::showMessage(const std::string& text, int style, const std::string& title) {
    MessageBox::show(QString::fromStdString(text), style, QString::fromStdString(title), this);
}

void Form2::showErrorReport(const std::string& description, const std::string& locationTag,
                            int step) {
    ErrorReport::show(description, locationTag, step);
}

// The result goes into the preview page's Text3, and from there into its
// Text2, which it previews and saves.
void Form2::receiveResult(std::string document) {
    wizard().form3().setText3(std::move(document));
}
void Form2::setSummary(const std::string& line) {
    wizard().form3().setSummary(line);
}
void Form2::makeResultCurrent() {
    wizard().form3().copyText3ToText2();
}
void Form2::showPreviewPage() {
    openPage(wizard().form3());
}
void Form2::hideOptionsPage() {
    hide();
}

}  // namespace korvelin
