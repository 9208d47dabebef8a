#pragma once
#include <QStringList>
#include <memory>

namespace korvelin {

class Form1;
class Form2;
class Form3;
class Splash;

// The program's windows. Each is created on its first use and then lives,
// shown or hidden, as long as the wizard; Form2 and Form3 run their load
// steps when they are created.
class Wizard {
public:
    Wizard();
    ~Wizard();
    Wizard(const Wizard&) = delete;
    Wizard& operator=(const Wizard&) = delete;

    Form1& form1();
    Form2& form2();
    Form3& form3();
    Splash& splash();

    bool hasForm2() const { return form2_ != nullptr; }
    bool hasForm3() const { return form3_ != nullptr; }

    // The start: Form1 is created, its load runs the start-up sequence, and
    // only then is it shown. Files named on the command line fill its boxes;
    // with two, they are read at once, as "Next >" would.
    void start(const QStringList& files = {});
    // Files opened while the program runs: taken onto page 1 when it is on
    // screen and idle (one file goes into the second box once the first holds
    // one; two are read at once). False when the user is elsewhere, so that
    // nothing they are doing is replaced.
    bool takeFiles(const QStringList& files);

private:
    void fill(const QStringList& files);

    std::unique_ptr<Form1> form1_;
    std::unique_ptr<Form2> form2_;
    std::unique_ptr<Form3> form3_;
    std::unique_ptr<Splash> splash_;
};

}  // namespace korvelin
