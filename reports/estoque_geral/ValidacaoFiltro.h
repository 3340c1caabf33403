#pragma once

#include "reports/estoque_geral/FiltroEstoque.h"

#include "ui/common/MessageBox.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace est03::estoque {

struct Quebra;

// The captions of a code field that selects nothing.
QString legendaTodas();
QString legendaTodos();

// The caption beside a code field, as the window shows it when the field is left and as
// the headless command echoes it: the window's exit handlers and the headless command
// read them here. A text that is not a number raises CampoInvalido; a code the plant does
// not know has no caption.
std::optional<QString> legendaEmpresa(const QString &codigo);
std::optional<QString> legendaLinha(const QString &codigo);
std::optional<QString> legendaCamara(const QString &codigo);      // -1: "<Sem Câmara>"
std::optional<QString> legendaContrato(const QString &codigo);    // -1: " <Sem Contrato>"
std::optional<QString> legendaConservacao(const QString &codigo);
// Narrowed by the line and conservation type chosen (their texts, 0 or blank: any).
std::optional<QString> legendaProduto(const QString &codigo, const QString &linha, const QString &conservacao);
std::optional<QString> legendaMix(const QString &codigo);

// The warehouses of a company (0: every company's), as the lookup lists them.
QStringList sqlAlmoxarifados();
// A warehouse by its code: the code as the plant writes it and its name; "0" is every
// warehouse ("<Todos>").
std::optional<CodigoDescricao> almoxarifado(int codigoEmpresa, const QString &codigo);
// The company's default warehouse ("0" when it has none); company 0 is the session's.
QString almoxarifadoPadrao(const QString &codigoEmpresa);

// The chamber's labels carry an address structure (street, column, level, flat).
bool camaraTemEstruturaEndereco(double codigoCamara);

// A check before a run that refuses the filter state: what it says, with which icon, and
// the field the window puts the focus in.
struct Recusa
{
    enum class Campo { Nenhum, Mix, PeriodoProducao, PeriodoEmbalagem, DiasIni, DiasFim };
    QString mensagem;
    ui::MessageIcon icone = ui::MessageIcon::Warning;
    Campo campo = Campo::Nenhum;
};

std::optional<Recusa> recusaPeriodos(const FiltroEstoque &f);
std::optional<Recusa> recusaDiasEstoque(const FiltroEstoque &f);

// The checks before a run, the window's and the headless command's alike, in the window's
// order. They complete the state as the run takes it: the days in stock from a production
// period's first day to the server's date, the line's sequential (an unknown line raises
// an error), every warehouse for an as-of stock without one, and every code as a number
// (a text that is not one raises CampoInvalido). A refusal is returned for the caller to say.
std::optional<Recusa> validaFiltro(FiltroEstoque &f, const Quebra *quebra);

} // namespace est03::estoque
