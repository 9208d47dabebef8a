#pragma once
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
    // only then is it shown.
    void start();

private:
    std::unique_ptr<Form1> form1_;
    std::unique_ptr<Form2> form2_;
    std::unique_ptr<Form3> form3_;
    std::unique_ptr<Splash> splash_;
};

}  // namespace korvelin
