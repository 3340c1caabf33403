#pragma once

#include "Input.h"
#include "MessageRecorder.h"
#include "ModalDriver.h"
#include "TestPlant.h"

// A small demo plant with a few rows of its own that the lookup cases need: warehouse 4
// inactive, and a movement species whose description holds a quote, a percent sign and
// double quotes. Every message box is answered OK and recorded; every escaped error is
// recorded.
class LookupFixture : public TestPlant, public MessageRecorder
{
public:
    LookupFixture()
        : TestPlant(demo(50))
        , MessageRecorder(QMessageBox::Ok, RecordErrors | AnswerEveryBox)
    {
        exec(QStringLiteral("UPDATE KELDA_MAT.ALMOXARIFADO SET ATIVO = 'N' WHERE CODIGO_ALMOXARIFADO = 4"));
        exec(QStringLiteral("INSERT INTO KELDA_MAT.ESPECIE (CODIGO_ESPECIE, DESCRICAO) "
                            "VALUES ('QTE', 'Caixa 10% \"Especial\" d''Ouro')"));
    }

    int count(const QString &sql) { return scalar(sql).toInt(); }
};
