#include "EstoqueFixture.h"

#include "ui/lookup/C_PesquisaGlobal5.h"
#include "ui/lookup/C_PesquisaGlobal5Report.h"

EstoqueFixture::EstoqueFixture(int labels)
    : TestPlant(demo(labels))
    , MessageRecorder(QMessageBox::Ok, RecordErrors | AnswerEveryBox)
{
    setCompany(1);
    F_PesquisaGlobal5 = new TF_PesquisaGlobal5();
    F_PesquisaGlobal5Report = new TF_PesquisaGlobal5Report();
}

EstoqueFixture::~EstoqueFixture()
{
    delete F_PesquisaGlobal5Report;
    F_PesquisaGlobal5Report = nullptr;
    delete F_PesquisaGlobal5;
    F_PesquisaGlobal5 = nullptr;
}
