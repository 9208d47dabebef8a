#include "wizard/Wizard.h"

#include <QApplication>
#include <QTimer>

#include "wizard/Form1.h"
#include "wizard/Form2.h"
#include "wizard/Form3.h"
#include "wizard/Splash.h"

namespace korvelin {

Wizard::Wizard() = default;

// Pages go before the splash window and in reverse order of creation.
Wizard::~Wizard() {
    form3_.reset();
    form2_.reset();
    form1_.reset();
    splash_.reset();
}

Form1& Wizard::form1() {
    if (!form1_) form1_ = std::make_unique<Form1>(*this);
    return *form1_;
}

Form2& Wizard::form2() {
    if (!form2_) {
        form2_ = std::make_unique<Form2>(*this);
        form2_->Form_Load();
    }
    return *form2_;
}

Form3& Wizard::form3() {
    if (!form3_) {
        form3_ = std::make_unique<Form3>(*this);
        form3_->Form_Load();
    }
    return *form3_;
}

Splash& Wizard::splash() {
    if (!splash_) splash_ = std::make_unique<Splash>();
    return *splash_;
}

void Wizard::start(const QStringList& files) {
    Form1& first = form1();
    first.Form_Load();
    first.show();
    fill(files);
}

bool Wizard::takeFiles(const QStringList& files) {
    if (!form1_ || !form1_->isVisible() || form1_->readerRunning() ||
        QApplication::activeModalWidget() != nullptr || files.isEmpty() || files.size() > 2) {
        return false;
    }
    if (files.size() == 1 && !form1_->Text1->text().trimmed().isEmpty()) {
        form1_->Text2->setText(files[0]);
    } else {
        fill(files);
    }
    form1_->raise();
    form1_->activateWindow();
    return true;
}

void Wizard::fill(const QStringList& files) {
    Form1& first = form1();
    if (!files.empty()) first.Text1->setText(files[0]);
    if (files.size() < 2) return;
    first.Text2->setText(files[1]);
    // The read runs from the event loop, so that whoever handed the files on
    // (the command line, another start of the program) is answered first.
    QTimer::singleShot(0, &first, [&first] {
        if (first.isVisible()) first.chkNext_Click();
    });
}

}  // namespace korvelin
