#pragma once
// What every test of the real pages sets up around them: a private folder
// standing for the program's own, a private TEMP, the test seams of the error
// report, the home page, the dialogs and the end of the program, and a
// started wizard whose first page is on screen.

#include <QAbstractButton>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/Random.h"
#include "platform/gui/CommonDialog.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/MessageBox.h"
#include "support/TestFiles.h"
#include "wizard/ErrorReport.h"
#include "wizard/Form1.h"
#include "wizard/HomePage.h"
#include "wizard/Splash.h"
#include "wizard/Wizard.h"

namespace korvelin::test {

class WizardSession {
protected:
    // The folders and seams; the splash is switched off. Call from init().
    void openSession(std::function<void(const QString&)> homePageOpener = nullptr,
                     std::function<void()> onEnd = nullptr) {
        folder_ = std::make_unique<TempDir>();
        temp_ = std::make_unique<TempDir>();
        tempEnv_ = std::make_unique<ScopedEnv>("TEMP", temp_->path().c_str());
        Application::setFolder(folder_->path());
        Random::setSource(nullptr);
        if (!homePageOpener) homePageOpener = [](const QString&) {};
        HomePage::setOpener(std::move(homePageOpener));
        sessionReady_ = Splash::writeShowAgain(1).ok();
        reports_.clear();
        ErrorReport::setRecorder([this](const ErrorReport::Report& r) { reports_.push_back(r); });
        Desktop::resetEnding();
        if (!onEnd) onEnd = [] {};
        Desktop::setEndHandler(std::move(onEnd));
        MessageBox::resetTestRecords();
        CommonDialog::resetTestRecords();
    }

    // Starts the wizard; true when the setting was written and page 1 is shown.
    bool startWizard() {
        wizard_ = std::make_unique<Wizard>();
        wizard_->start();
        return sessionReady_ && QTest::qWaitForWindowExposed(&wizard_->form1());
    }

    // Call from cleanup().
    void closeSession() {
        wizard_.reset();
        ErrorReport::setRecorder(nullptr);
        Desktop::setEndHandler(nullptr);
        Desktop::resetEnding();
        HomePage::setOpener(nullptr);
        Application::resetFolder();
        tempEnv_.reset();
        temp_.reset();
        folder_.reset();
    }

    void click(const char* name, QWidget* page) {
        auto* button = page->findChild<QAbstractButton*>(QLatin1String(name));
        QVERIFY2(button, name);
        button->click();
    }

    std::unique_ptr<TempDir> folder_;
    std::unique_ptr<TempDir> temp_;
    std::unique_ptr<ScopedEnv> tempEnv_;
    std::unique_ptr<Wizard> wizard_;
    std::vector<ErrorReport::Report> reports_;

private:
    bool sessionReady_ = false;
};

}  // namespace korvelin::test
