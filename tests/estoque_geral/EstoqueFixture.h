#pragma once

#include "Input.h"
#include "MessageRecorder.h"
#include "ModalDriver.h"
#include "TestPlant.h"

#include <QTest>
#include <QTimer>

// A small demo plant with company 1 as the session's, and the global lookup dialogs that
// the EST03 window opens. Every message box is answered OK and recorded; every error that
// reaches the application's handler is recorded.
class EstoqueFixture : public TestPlant, public MessageRecorder
{
public:
    // nomesLongos: the demo plant's few long product, contract and supplier names.
    explicit EstoqueFixture(int labels = 200, bool nomesLongos = false);
    ~EstoqueFixture();

    void setEmpresaAtual(int empresa) { setCompany(empresa); }
};

// A figure as the pages print it: Brazilian separators, `casas` decimals.
QString br(double v, int casas);
// A PDF's text, page layout kept (pdftotext -layout).
QString textoPdf(const QString &pdf);
