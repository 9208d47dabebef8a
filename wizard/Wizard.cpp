#include "wizard/Wizard.h"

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

void Wizard::start() {
    Form1& first = form1();
    first.Form_Load();
    first.show();
}

}  // namespace korvelin
