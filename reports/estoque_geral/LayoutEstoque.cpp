/*
 * Builds the pages of the stock report as element trees in code, in millimetres, and later fills
 * them from a FiltroEstoque. A LayoutBloco row describes one break; montaLayoutBloco turns it into
 * a Report with three stock blocks, and montaLayoutProduto builds the product layout around the
 * same frame from montaMoldura. The builders and the fillers meet only through element names: what
 * is created as "vl" plus an id is looked up again by preencheCabecalho, and srEtiquetas by
 * preparaDetalhe. A layout is therefore built first, then gets its header texts, and has its tag
 * lists switched on for the analytic form. The same block description also yields the column list
 * of colunasImpressas, so captions, fields and formats are stated once.
 */
#include "reports/estoque_geral/LayoutEstoque.h"

#include "platform/report/Elements.h"
#include "platform/report/Pipeline.h"
#include "platform/report/Report.h"
#include "platform/report/SubReport.h"

#include <algorithm>
#include <cmath>

using namespace est03::report;
using namespace Qt::Literals::StringLiterals;

namespace est03::estoque {

// The frame builders are shared with the layouts of LayoutProprio.cpp (LayoutMoldura.h).
inline namespace moldura {

const QColor kAmarelo(255, 255, 128);
const QColor kCinza(215, 215, 215);
const QString kFormatoContagem = QStringLiteral("#,0;-#,0");
const QString kFormatoPeso = QStringLiteral("#,0.000;-#,0.000");
const QString kFormatoData = QStringLiteral("dd/mm/yyyy");

// The filter rows are placed by this pitch from kTopoFiltro, counting from 1: row 1 lies at 16.0,
// row 9 at 16.0 + 8 * 3.6 = 44.8.
constexpr double kAlturaFiltro = 3.6;     // one row of the filter block
constexpr double kTopoFiltro = 16.0;
constexpr double kAlturaLinhaDetalhe = 3.4;
constexpr double kAlturaEtiqueta = 3.2;

// Widths of the stock blocks: boxes, pieces, kilograms; the average after them.
constexpr double kLarguraCx = 11, kLarguraPc = 10, kLarguraKg = 17, kLarguraMedia = 14;
// 11 + 10 + 17 = 38 mm a block, so the three blocks take 114 mm and, with the average, 128 mm of
// the page width.
constexpr double kLarguraBloco = kLarguraCx + kLarguraPc + kLarguraKg;
constexpr double kLarguraCodigo = 12;
constexpr double kLarguraRetratoA4 = 210.0 - 2 * 6.35;

// The size goes in as a fraction because the portrait detail rows are set in 6.5 points, which an
// integer point size could not hold.
QFont arial(double pontos, bool negrito = false, bool italico = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(pontos);
    f.setBold(negrito);
    f.setItalic(italico);
    return f;
}

// Common base of the helpers below: creates a named element in the band and gives it place, font
// and alignment. The name has to be one the fillers can find again, and distinct within the
// layout, which is why callers append a prefix, a group name or a running number.
template<typename T>
T *texto(Band &b, const QString &nome, double x, double y, double w, double h, const QFont &font,
         Qt::Alignment a = Qt::AlignLeft)
{
    auto *e = b.add<T>(nome);
    e->setGeometry(x, y, w, h);
    e->setFont(font);
    e->setAlignment(a);
    return e;
}

Label *rotulo(Band &b, const QString &nome, const QString &legenda, double x, double y, double w, double h,
              const QFont &font, Qt::Alignment a = Qt::AlignLeft)
{
    auto *l = texto<Label>(b, nome, x, y, w, h, font, a);
    l->setCaption(legenda);
    return l;
}

// With no formato the display format is set to an empty string, as for codes and descriptions.
// Counts, weights and dates pass one of the format constants above.
DataField *campo(Band &b, const QString &nome, const QString &dado, double x, double y, double w, double h,
                 const QFont &font, Qt::Alignment a = Qt::AlignLeft, const QString &formato = QString())
{
    auto *f = texto<DataField>(b, nome, x, y, w, h, font, a);
    f->setDataField(dado);
    f->setDisplayFormat(formato);
    return f;
}

// The element is a strip 0.6 mm high and the stroke lies on the edge named by pos, so y is the
// position of the stroke itself for the default Top.
Line *regua(Band &b, const QString &nome, double x, double y, double w, LinePosition pos = LinePosition::Top)
{
    auto *l = b.add<Line>(nome);
    l->setGeometry(x, y, w, 0.6);
    l->setPosition(pos);
    l->setWeight(0.75);
    return l;
}

Shape *caixa(Band &b, const QString &nome, double x, double y, double w, double h, const QColor &fundo,
             double contorno = 0)
{
    auto *s = b.add<Shape>(nome);
    s->setGeometry(x, y, w, h);
    s->setBrushColor(fundo);
    s->setPenWidth(contorno);
    return s;
}

// Where the columns of a layout lie on its page.
struct Colunas
{
    double largura = 0;       // printable width
    double descricao = 0;     // left of "Descrição"
    double larguraDescricao = 0;
    std::vector<double> extras;
    std::vector<double> larguraExtras;
    double blocos = 0;        // left of the first stock block
    // i runs from 0 to 2: not addressed, addressed, total.
    double bloco(int i) const { return blocos + i * kLarguraBloco; }
    // Starts exactly where the third block ends, with no gap; the average is right-aligned in its
    // 14 mm, which keeps it apart from the weight before it.
    double media() const { return blocos + 3 * kLarguraBloco; }
};

Colunas colunas(const LayoutBloco &d, double larguraUtil)
{
    Colunas c;
    c.largura = larguraUtil;
    c.blocos = larguraUtil - 3 * kLarguraBloco - kLarguraMedia;
    c.descricao = kLarguraCodigo + 1;
    // A caption is never cut: its column takes what it needs from "Descrição".
    double extras = 0;
    // The declared width is a minimum. A caption measuring 18.2 mm in a column declared as 16 gets
    // ceil(18.2 + 0.5) = 19. The measuring font has to stay the 8 point one that montaCabecalho
    // prints the captions with, or the widths no longer fit the text.
    for (const ColunaExtra &e : d.extras) {
        c.larguraExtras.push_back(std::max(e.largura, std::ceil(report::textWidth(e.legenda, arial(8)) + 0.5)));
        extras += c.larguraExtras.back() + 1;
    }
    // Takes off the extras with their 1 mm gaps and one more gap before the blocks. One extra of
    // 16 mm on a 197.3 mm page leaves 69.3 - 13 - 17 - 1 = 38.3. Nothing here sets a lower limit,
    // so the extras of a layout have to fit in the space the description can give up.
    c.larguraDescricao = c.blocos - c.descricao - extras - 1;
    // Second pass, once the description width is known: in the example above the extra starts at
    // 13 + 38.3 + 1 = 52.3 and ends at 68.3, 1 mm before the blocks.
    double x = c.descricao + c.larguraDescricao + 1;
    for (double largura : c.larguraExtras) {
        c.extras.push_back(x);
        x += largura + 1;
    }
    return c;
}

// One column of the stock blocks. Field and format are pointers to strings held elsewhere, so an
// entry is valid only as long as the LayoutBloco it was made from; deslocamento is counted from
// the left of the first block, not from the page.
struct CampoBloco
{
    const QString *campo;
    double deslocamento;
    double largura;
    const QString *formato;
    QString legenda;   // "Cx", the layout's pieces caption or "Kg", as printed and exported
};

// The nine columns of the three blocks, left to right.
std::vector<CampoBloco> camposBlocos(const LayoutBloco &d)
{
    // Static because the returned entries keep the addresses of these strings after the function
    // has returned. The pieces fields come from d instead, so d must not be a temporary that dies
    // before the list is used.
    static const QString cxNaoEnd = QStringLiteral("CAIXAS_NAO_END"), kgNaoEnd = QStringLiteral("PESO_NAO_END"),
                         cxEnd = QStringLiteral("CAIXAS_END"), kgEnd = QStringLiteral("PESO_END"),
                         cx = QStringLiteral("CAIXAS"), kg = QStringLiteral("PESO");
    // Offsets inside one block: pieces start at 11 and weight at 21. The total weight thus lies at
    // 2 * 38 + 21 = 97 from the first block and ends at 114, where the average begins.
    const double pc = kLarguraCx, peso = kLarguraCx + kLarguraPc;
    const QString c = QStringLiteral("Cx"), p = d.legendaPecas, k = QStringLiteral("Kg");
    // The order matters to the callers: they number element names by position, and
    // colunasImpressas derives the block from the index, three entries to a block.
    return {{&cxNaoEnd, 0, kLarguraCx, &kFormatoContagem, c},
            {&d.campoPecasNaoEnd, pc, kLarguraPc, &kFormatoContagem, p},
            {&kgNaoEnd, peso, kLarguraKg, &kFormatoPeso, k},
            {&cxEnd, kLarguraBloco, kLarguraCx, &kFormatoContagem, c},
            {&d.campoPecasEnd, kLarguraBloco + pc, kLarguraPc, &kFormatoContagem, p},
            {&kgEnd, kLarguraBloco + peso, kLarguraKg, &kFormatoPeso, k},
            {&cx, 2 * kLarguraBloco, kLarguraCx, &kFormatoContagem, c},
            {&d.campoPecas, 2 * kLarguraBloco + pc, kLarguraPc, &kFormatoContagem, p},
            {&kg, 2 * kLarguraBloco + peso, kLarguraKg, &kFormatoPeso, k}};
}

// Light yellow behind the "Não Endereçadas" and "TOTAL" blocks.
void sombreiaBlocos(Band &b, const QString &prefixo, const Colunas &c, double y, double h)
{
    // Blocks 0 and 2 are shaded and the middle one stays white, matching the heading boxes of
    // montaCabecalho. Callers add the shading before the texts that stand on it.
    caixa(b, prefixo + u"AmareloNaoEnd", c.bloco(0), y, kLarguraBloco, h, kAmarelo);
    caixa(b, prefixo + u"AmareloTotal", c.bloco(2), y, kLarguraBloco, h, kAmarelo);
}

// The page frame: logo, title and the filter block (nine rows, ten with the address row).
// Returns the report-code box, under which the layout's own captions go.
Shape *montaMoldura(Report &r, const LayoutBloco &d, double w)
{
    // The band must stretch because the left-hand values wrap and the SIF and species memos grow
    // with their lists, so the height of the filter block is known only when it prints.
    Band &h = r.pageHeader();
    h.setStretch(true);
    auto *logo = h.add<Image>(QStringLiteral("imgLogo"));
    logo->setGeometry(0, 0, 46.6, 14.6);
    logo->setStretch(true);
    // Created without a caption; preencheCabecalho writes the title, since it depends on the
    // analytic or synthetic form.
    rotulo(h, QStringLiteral("lblTitulo"), QString(), 50, 2, w - 50, 7, arial(14, true), Qt::AlignRight);
    regua(h, QStringLiteral("linTitulo"), 50, 10, w - 50);

    const QFont capFont = arial(8, false, true), valFont = arial(8);
    // The right-hand memos keep their portrait width on a landscape page.
    const double capL = 0, capLW = 24, valL = 25, valLW = 72, capR = 98, capRW = 26, valR = 125,
                 valRW = std::min(w, kLarguraRetratoA4) - 125;
    auto linhaY = [](int row) { return kTopoFiltro + (row - 1) * kAlturaFiltro; };
    // A left-hand value that does not fit wraps; the rows under it move down (under the
    // lowest value above, so that a hidden row keeps its place).
    std::vector<Element *> valoresEsquerda;
    // Ties an element to the left-hand values created so far, not to later ones. Rows must
    // therefore be created from top to bottom, and a value joins the list only after its own row
    // has been tied, or it would be made to follow itself.
    auto abaixoDaEsquerda = [&](Element *e) {
        for (Element *v : valoresEsquerda)
            e->addShiftRelativeTo(v);
        return e;
    };
    // Creates a caption "cap" + id and a value "vl" + id. The ids are a contract with
    // preencheCabecalho: renaming "Linha" here makes its lookup of vlLinha throw, while lookups
    // through mostra would just stop having an effect.
    auto esquerda = [&](int row, const QString &id, const QString &legenda) {
        abaixoDaEsquerda(rotulo(h, u"cap"_s + id, legenda, capL, linhaY(row), capLW, kAlturaFiltro, capFont,
                                Qt::AlignRight));
        auto *v = rotulo(h, u"vl"_s + id, QString(), valL, linhaY(row), valLW, kAlturaFiltro, valFont);
        v->setWordWrap(true);
        abaixoDaEsquerda(v);
        valoresEsquerda.push_back(v);
        return v;
    };
    // Creates only the caption of a right-hand row. The value is added by the caller because its
    // type differs: a label, a memo or the print date.
    auto direita = [&](int row, const QString &id, const QString &legenda) {
        return rotulo(h, u"cap"_s + id, legenda, capR, linhaY(row), capRW, kAlturaFiltro, capFont, Qt::AlignRight);
    };

    rotulo(h, QStringLiteral("capEmpresa"), QStringLiteral("Empresa:"), capL, linhaY(1), capLW, kAlturaFiltro, capFont,
           Qt::AlignRight);
    // The company is a data field on P_EMPRESA, except in layouts with the address row, where it
    // is a label that empresaEnderecoUsuario fills. Both go by the name vlEmpresa, so the type
    // decides which code may look it up.
    TextElement *empresa = nullptr;
    if (d.filtroEndereco)
        empresa = rotulo(h, QStringLiteral("vlEmpresa"), QString(), valL, linhaY(1), valLW, kAlturaFiltro, valFont);
    else
        empresa = campo(h, QStringLiteral("vlEmpresa"), QStringLiteral("P_EMPRESA"), valL, linhaY(1), valLW,
                        kAlturaFiltro, valFont);
    empresa->setWordWrap(true);
    // This row does not go through esquerda, so it is entered by hand; without it a company name
    // that wraps would run into "Linha:" below.
    valoresEsquerda.push_back(empresa);
    // The address row of break 14 stands above "Dias Estoque:"; the check boxes go one row down.
    const int abaixoEndereco = d.filtroEndereco ? 1 : 0;
    direita(1, QStringLiteral("EstoqueEm"), QStringLiteral("Estoque em:"));
    auto *agora = texto<SystemVariable>(h, QStringLiteral("sysEstoqueEm"), valR, linhaY(1), valRW, kAlturaFiltro, valFont);
    agora->setVariable(SystemVariableKind::PrintDateTime);

    esquerda(2, QStringLiteral("Linha"), QStringLiteral("Linha:"));
    direita(2, QStringLiteral("Mix"), QStringLiteral("Mix de Produto:"));
    rotulo(h, QStringLiteral("vlMix"), QString(), valR, linhaY(2), valRW, kAlturaFiltro, valFont);
    esquerda(3, QStringLiteral("Camara"), QStringLiteral("Câmara:"));
    direita(3, QStringLiteral("DataBase"), QStringLiteral("Data Base:"));
    rotulo(h, QStringLiteral("vlDataBase"), QString(), valR, linhaY(3), valRW, kAlturaFiltro, valFont);
    esquerda(4, QStringLiteral("Contrato"), QStringLiteral("Contrato:"));
    direita(4, QStringLiteral("Almoxarifado"), QStringLiteral("Almoxarifado:"));
    rotulo(h, QStringLiteral("vlAlmoxarifado"), QString(), valR, linhaY(4), valRW, kAlturaFiltro, valFont);
    esquerda(5, QStringLiteral("Conservacao"), QStringLiteral("Tipo Conservação:"));
    direita(5, QStringLiteral("SIF"), QStringLiteral("SIF:"));
    // Long lists never push the rows off the page: the two memos take at most a quarter
    // of the printable height and name how many codes they leave out.
    const double alturaMemo = r.pageSetup().printableRect().height() / 8;
    // First link of the right-hand chain: the species row follows this memo, the first check box
    // follows the species memo, and the second check box follows the first. A SIF list that grows
    // thus pushes down the rows under it, one through the other.
    auto *sif = texto<Memo>(h, QStringLiteral("mmSIF"), valR, linhaY(5), valRW, kAlturaFiltro, valFont);
    sif->setMaxHeight(alturaMemo);
    esquerda(6, QStringLiteral("Produto"), QStringLiteral("Produto:"));
    direita(6, QStringLiteral("Especie"), QStringLiteral("Espécie Movimento:"))->setShiftRelativeTo(sif);
    auto *especie = texto<Memo>(h, QStringLiteral("mmEspecie"), valR, linhaY(6), valRW, kAlturaFiltro, valFont);
    especie->setShiftRelativeTo(sif);
    especie->setMaxHeight(alturaMemo);
    esquerda(7, QStringLiteral("Producao"), QStringLiteral("Produção:"));
    auto *disponivel = h.add<CheckBox>(QStringLiteral("chkDisponivel"));
    // The box is 2.6 mm high in a row of 3.6, so 0.5 mm centres it against its text.
    disponivel->setGeometry(capR + 2, linhaY(7 + abaixoEndereco) + 0.5, 2.6, 2.6);
    disponivel->setShiftRelativeTo(especie);
    rotulo(h, QStringLiteral("lblDisponivel"), d.legendaDisponivel, capR + 6, linhaY(7 + abaixoEndereco), w - capR - 6,
           kAlturaFiltro,
           valFont)
        ->setShiftRelativeTo(especie);
    esquerda(8, QStringLiteral("Embalagem"), QStringLiteral("Embalagem:"));
    auto *bloqueada = h.add<CheckBox>(QStringLiteral("chkBloqueada"));
    bloqueada->setGeometry(capR + 2, linhaY(8 + abaixoEndereco) + 0.5, 2.6, 2.6);
    bloqueada->setShiftRelativeTo(disponivel);
    rotulo(h, QStringLiteral("lblBloqueada"), QString(), capR + 6, linhaY(8 + abaixoEndereco), w - capR - 6,
           kAlturaFiltro, valFont)
        ->setShiftRelativeTo(disponivel);
    if (d.filtroEndereco)
        esquerda(9, QStringLiteral("Endereco"), QStringLiteral("Endereço:"))->setCaption(QStringLiteral("<Todos>"));
    // Row 9, or row 10 when the address takes row 9.
    const int linhaDias = 9 + abaixoEndereco;
    // "Dias Estoque:" and the EST03 box share a line, under both columns.
    auto *cinza = caixa(h, QStringLiteral("shpEST03"), w - 30, linhaY(linhaDias), 30, 4.6, kCinza);
    auto *est03 = rotulo(h, QStringLiteral("lblEST03"), QStringLiteral("EST03"), w - 30, linhaY(linhaDias) + 0.3, 30, 4,
                         arial(10, true), Qt::AlignHCenter);
    // The grey box lies below both columns and must clear whichever grew more, so it follows the
    // left-hand values and also the check box that ends the chain of the memos.
    for (Element *e : {static_cast<Element *>(cinza), static_cast<Element *>(est03)}) {
        abaixoDaEsquerda(e);
        e->addShiftRelativeTo(disponivel);
    }
    // Has to be the last left-hand row created, so that it is tied to the values of all the rows
    // above it.
    esquerda(linhaDias, QStringLiteral("Dias"),
             d.diasSemDoisPontos ? QStringLiteral("Dias Estoque") : QStringLiteral("Dias Estoque:"));
    // Found by the names that esquerda has just made from the id "Dias"; the result is used
    // unchecked, so the id and these two names must change together.
    h.find(QStringLiteral("capDias"))->addShiftRelativeTo(disponivel);
    h.find(QStringLiteral("vlDias"))->addShiftRelativeTo(disponivel);
    // The lowest element of the frame. Callers hang what they place under the filter block on it,
    // so that it moves down together with the block.
    return cinza;
}

// The page header: the frame, then the block headings and the column captions.
void montaCabecalho(Report &r, const LayoutBloco &d, const Colunas &c)
{
    Band &h = r.pageHeader();
    const double w = c.largura;
    // The frame comes first because everything below is tied to the box it returns.
    auto *cinza = montaMoldura(r, d, w);
    auto linhaY = [](int row) { return kTopoFiltro + (row - 1) * kAlturaFiltro; };

    // Block headings and column captions, pushed down with the filter block.
    const double yRegua = linhaY(10) + 1.4, yBlocos = yRegua + 0.8, yLegendas = yBlocos + 4.6;
    // Applied to each element from here down. One left out would stay at its resting place and be
    // overprinted when a long filter value moves the rest.
    auto abaixo = [cinza](Element *e) { e->setShiftRelativeTo(cinza); return e; };
    abaixo(regua(h, QStringLiteral("linFiltro"), 0, yRegua, w));
    const QStringList blocos = {QStringLiteral("Não Endereçadas"), QStringLiteral("Endereçadas"), QStringLiteral("TOTAL")};
    for (int i = 0; i < 3; ++i) {
        abaixo(caixa(h, u"shpBloco"_s + QString::number(i), c.bloco(i), yBlocos, kLarguraBloco, 4,
                     i == 1 ? QColor(Qt::white) : kAmarelo, 0.75));
        abaixo(rotulo(h, u"lblBloco"_s + QString::number(i), blocos[i], c.bloco(i), yBlocos + 0.4, kLarguraBloco, 3.4,
                      arial(8, true), Qt::AlignHCenter));
    }
    abaixo(regua(h, QStringLiteral("linBlocos"), 0, yLegendas - 0.3, w));
    const QFont legFont = arial(8);
    abaixo(rotulo(h, QStringLiteral("lblProduto"), QStringLiteral("Produto"), 0, yLegendas, kLarguraCodigo, 3.6, legFont,
                  Qt::AlignRight));
    abaixo(rotulo(h, QStringLiteral("lblDescricao"), QStringLiteral("Descrição"), c.descricao, yLegendas,
                  c.larguraDescricao, 3.6, legFont));
    for (size_t i = 0; i < d.extras.size(); ++i)
        abaixo(rotulo(h, u"lblExtra"_s + QString::number(i), d.extras[i].legenda, c.extras[i], yLegendas,
                      c.larguraExtras[i], 3.6, legFont, d.extras[i].centralizada ? Qt::AlignHCenter : Qt::AlignLeft));
    int n = 0;
    // Uses the same list and the same offsets as the detail fields and the sums, which is what
    // keeps the three aligned.
    for (const CampoBloco &cb : camposBlocos(d)) {
        abaixo(rotulo(h, u"lblColuna"_s + QString::number(n++), cb.legenda, c.blocos + cb.deslocamento, yLegendas,
                      cb.largura, 3.6, legFont, Qt::AlignRight));
    }
    abaixo(rotulo(h, QStringLiteral("lblMedia"), QStringLiteral("Média"), c.media(), yLegendas, kLarguraMedia, 3.6,
                  legFont, Qt::AlignRight));
    abaixo(regua(h, QStringLiteral("linLegendas"), 0, yLegendas + 3.8, w));
    h.setHeight(yLegendas + 5);
}

// The user's name is a label in layouts with the address row, filled later from usuarioBanco, and
// otherwise a field of the main query named by campoUsuario. The page number is right-aligned to
// the page width, so it follows the orientation.
void montaRodape(Report &r, const LayoutBloco &d, double w)
{
    Band &f = r.pageFooter();
    f.setHeight(5);
    const QFont font = arial(8);
    regua(f, QStringLiteral("linRodape"), 0, 0, w);
    rotulo(f, QStringLiteral("lblSoftware"), QStringLiteral("TOLVERAN Software"), 0, 1, 35, 3.6, font);
    rotulo(f, QStringLiteral("lblUsuario"), QStringLiteral("Usuário:"), 40, 1, 12, 3.6, font);
    if (d.filtroEndereco)
        rotulo(f, QStringLiteral("lblUsuarioNome"), QString(), 52, 1, 40, 3.6, font);
    else
        campo(f, QStringLiteral("dbUsuario"), d.campoUsuario, 52, 1, 40, 3.6, font);
    rotulo(f, QStringLiteral("lblEmissao"), d.legendaEmissao, 95, 1, 13, 3.6, font);
    auto *emissao = texto<SystemVariable>(f, QStringLiteral("sysEmissao"), 108, 1, 30, 3.6, font);
    emissao->setVariable(SystemVariableKind::PrintDateTime);
    emissao->setDisplayFormat(QStringLiteral("dd/mm/yyyy hh:nn"));
    auto *paginas = texto<SystemVariable>(f, QStringLiteral("sysPagina"), w - 50, 1, 50, 3.6, font, Qt::AlignRight);
    paginas->setVariable(SystemVariableKind::PageSetDesc);
}

// The nine sums under their columns, bold, restarting at `reinicio` (none: the report).
void somas(Band &b, const QString &prefixo, const LayoutBloco &d, const Colunas &c, double y, Group *reinicio)
{
    // 0.4 mm higher than a detail row, which leaves 0.2 mm above and below the bold sums placed at
    // y + 0.2.
    sombreiaBlocos(b, prefixo, c, y, kAlturaLinhaDetalhe + 0.4);
    int n = 0;
    for (const CampoBloco &cb : camposBlocos(d)) {
        // The name joins prefix, field and position. The prefix separates the sums of different
        // groups, and the number separates columns of one band even if two of them read the same
        // field.
        auto *t = texto<Total>(b, prefixo + *cb.campo + QString::number(n++), c.blocos + cb.deslocamento, y + 0.2,
                               cb.largura, kAlturaLinhaDetalhe, arial(7, true), Qt::AlignRight);
        t->setDataField(*cb.campo);
        t->setDisplayFormat(*cb.formato);
        // A sum of zero prints blank, as zero does in the detail columns above it.
        t->setBlankWhenZero(true);
        // Group footers pass their own group and so get a subtotal; the summary passes null and
        // gets the sum of the whole report.
        t->setResetGroup(reinicio);
    }
}

// What the four columns of a tag list show.
enum class ConteudoEtiqueta { ProducaoEtiqueta, NumeroPeso, EtiquetaPeso };

// A tag list: title line (none when the title is empty), captions over each of the four
// columns, one line per tag.
SubReport *listaEtiquetas(Band &detalhe, const QString &nome, const QString &titulo, Pipeline *pipeline, double y,
                          double largura, ConteudoEtiqueta conteudo)
{
    // Used for both tag lists of a layout. The name is also the suffix of the inner elements, so
    // preparaDetalhe can find the title of srEtiquetas as lblTitulosrEtiquetas.
    auto *sr = detalhe.add<SubReport>(nome);
    // Room for title, captions and one line of tags: 3 * 3.2 = 9.6 mm, or 6.4 without a title.
    // Callers use the same count of lines when they place a second list below this one.
    sr->setGeometry(0, y, largura, (titulo.isEmpty() ? 2 : 3) * kAlturaEtiqueta);
    sr->setPipeline(pipeline);
    // Four columns, 49.32 mm apart and 49.3 wide. The last one ends at 154.32 + 49.3 = 203.62,
    // just inside 210 - 6.35 = 203.65 on a portrait A4 page. The positions do not change with
    // largura.
    sr->setColumns({6.35, 55.67, 105.00, 154.32}, 49.3);
    sr->title().setHeight(titulo.isEmpty() ? 0 : kAlturaEtiqueta);
    if (!titulo.isEmpty())
        rotulo(sr->title(), u"lblTitulo"_s + nome, titulo, 0, 0, 60, kAlturaEtiqueta, arial(7, true));
    sr->columnHeader().setHeight(kAlturaEtiqueta);
    const QFont f = arial(7);
    // NumeroPeso and EtiquetaPeso read the same two fields and differ only in the first caption,
    // "N." or "Etiqueta"; ProducaoEtiqueta shows the production date and the tag.
    const bool comPeso = conteudo != ConteudoEtiqueta::ProducaoEtiqueta;
    const QString legenda1 = conteudo == ConteudoEtiqueta::NumeroPeso     ? QStringLiteral("N.")
                             : conteudo == ConteudoEtiqueta::EtiquetaPeso ? QStringLiteral("Etiqueta")
                                                                          : QStringLiteral("Produção");
    rotulo(sr->columnHeader(), u"lblCol1"_s + nome, legenda1, 0, 0, 18, kAlturaEtiqueta, f);
    // "Peso" stands right-aligned over its right-aligned weights.
    if (comPeso)
        rotulo(sr->columnHeader(), u"lblCol2"_s + nome, QStringLiteral("Peso"), 21, 0, 18, kAlturaEtiqueta, f,
               Qt::AlignRight);
    else
        rotulo(sr->columnHeader(), u"lblCol2"_s + nome, QStringLiteral("Etiqueta"), 21, 0, 22, kAlturaEtiqueta, f);
    Band &linha = sr->detail();
    linha.setHeight(kAlturaEtiqueta);
    if (comPeso) {
        campo(linha, u"db1"_s + nome, QStringLiteral("NUMERO_CAIXA"), 0, 0, 18, kAlturaEtiqueta, f);
        auto *peso = campo(linha, u"db2"_s + nome, QStringLiteral("PESO"), 21, 0, 18, kAlturaEtiqueta, f,
                           Qt::AlignRight, kFormatoPeso);
        // Unlike the stock columns, a tag that weighs nothing prints its zero, so the line is not
        // taken for a tag without a weight.
        peso->setBlankWhenZero(false);
    } else {
        campo(linha, u"db1"_s + nome, QStringLiteral("DATA_PRODUCAO"), 0, 0, 18, kAlturaEtiqueta, f, Qt::AlignLeft,
              kFormatoData);
        campo(linha, u"db2"_s + nome, QStringLiteral("NUMERO_CAIXA"), 21, 0, 24, kAlturaEtiqueta, f);
    }
    // Fills the 3 mm between the first column, which ends at 18, and the second, which starts at
    // 21.
    rotulo(linha, u"lblTraco"_s + nome, QStringLiteral("–"), 18, 0, 3, kAlturaEtiqueta, f, Qt::AlignHCenter);
    // Hidden until preparaDetalhe decides by the filter, so a layout that has not been prepared
    // prints no tags.
    sr->setVisible(false);
    return sr;
}

// The tag list of the stock blocks: production date and tag, or tag number and weight.
SubReport *listaEtiquetas(Band &detalhe, const QString &nome, const QString &titulo, Pipeline *pipeline, double y,
                          double largura, bool comPeso)
{
    // Two of the three contents can be asked for with the flag. A scoped enum does not convert to
    // bool, so the two overloads cannot be mixed up in a call.
    return listaEtiquetas(detalhe, nome, titulo, pipeline, y, largura,
                          comPeso ? ConteudoEtiqueta::NumeroPeso : ConteudoEtiqueta::ProducaoEtiqueta);
}

// Adds the groups in the order of d.grupos, outermost first: in the family layout the family comes
// before the group. A group with bands gets a header made of captions and fields and a footer with
// its subtotals.
void montaGrupos(Report &r, const LayoutBloco &d, const Colunas &c)
{
    for (const GrupoLayout &g : d.grupos) {
        Group &grupo = r.addGroup(g.nome);
        // A group without bands only takes part in the breaking of the report: it has no header
        // and no subtotals.
        if (g.semBandas) {
            grupo.setBreakField(g.campoQuebra);
            continue;
        }
        grupo.setKeepTogether(g.manterJunto);
        Band &h = grupo.header();
        h.setStretch(true);
        double x = 0;
        DataField *primeiro = nullptr;
        std::vector<Element *> campos;
        // An item without a field is a caption, otherwise it is a value. They are set side by side
        // with 1 mm between them; the contract header runs 0, 17, 88, 111, 128, 149 and ends at
        // 194, within the 197.3 mm of a portrait page.
        for (const ItemGrupo &item : g.itens) {
            if (item.campo.isEmpty()) {
                // The position serves as the suffix of the name: it grows with each item, so two
                // captions of a group never share a name.
                rotulo(h, u"lbl"_s + g.nome + QString::number(x), item.texto, x, 0.6, item.largura, 4.4, arial(10));
            } else {
                // A value longer than its field wraps (the header stretches) rather than
                // running under the next caption.
                auto *f = campo(h, u"db"_s + g.nome + item.campo, item.campo, x, 0.6, item.largura, 4.4, arial(10, true));
                f->setWordWrap(true);
                campos.push_back(f);
                // Remembers the first value, not the first caption, because a group that breaks on
                // text compares what this field prints.
                if (!primeiro)
                    primeiro = f;
            }
            x += item.largura + 1;
        }
        auto *linha = regua(h, u"lin"_s + g.nome, 0, 5.2, c.largura, LinePosition::Top);
        // The rule follows all the values of the header, so it ends up under the one that wrapped
        // most.
        for (Element *f : campos)
            linha->addShiftRelativeTo(f);
        h.setHeight(6);
        // Breaking on text applies only if the header has a value to compare; with nothing but
        // captions it falls back to the break field.
        if (g.quebraPeloTexto && primeiro)
            grupo.setBreakOnText(primeiro);
        else
            grupo.setBreakField(g.campoQuebra);

        Band &f = grupo.footer();
        f.setHeight(kAlturaLinhaDetalhe + 1.2);
        // The rule covers the blocks and the average only, from the left of the first block to the
        // right edge.
        regua(f, u"linRodape"_s + g.nome, c.blocos, 0, c.largura - c.blocos);
        somas(f, u"tot"_s + g.nome, d, c, 0.2, &grupo);
    }
}

void montaDetalhe(Report &r, const LayoutBloco &d, const Colunas &c, Pipeline *etiquetas, Pipeline *enderecadas)
{
    Band &det = r.detail();
    // Needed for two reasons: a long description wraps, and the tag lists start at 3.8 mm, below
    // the 3.4 mm the band is given at the end.
    det.setStretch(true);
    sombreiaBlocos(det, QStringLiteral("det"), c, 0, kAlturaLinhaDetalhe);
    const QFont f = arial(d.paisagem ? 7 : 6.5);
    auto *codigo = campo(det, QStringLiteral("dbCodigoProduto"), QStringLiteral("CODIGO_PRODUTO"), 0, 0, kLarguraCodigo,
                         kAlturaLinhaDetalhe, f, Qt::AlignRight);
    auto *descricao = campo(det, QStringLiteral("dbDescricaoProduto"), QStringLiteral("DESCRICAO_PRODUTO"), c.descricao,
                            0, c.larguraDescricao, kAlturaLinhaDetalhe, f);
    // A long description wraps in the row (the row's type stays as small as it is).
    descricao->setWordWrap(true);
    // Initial setting from the layout's description. For layouts whose header variant asks for it,
    // repetidosSoNoSintetico sets these two fields again by the form chosen.
    codigo->setSuppressRepeatedValues(d.suprimeRepetidos);
    descricao->setSuppressRepeatedValues(d.suprimeRepetidos);
    for (size_t i = 0; i < d.extras.size(); ++i) {
        const ColunaExtra &e = d.extras[i];
        campo(det, u"dbExtra"_s + QString::number(i), e.campo, c.extras[i], 0, c.larguraExtras[i], kAlturaLinhaDetalhe,
              f, e.centralizada ? Qt::AlignHCenter : Qt::AlignLeft, e.formato);
    }
    int n = 0;
    for (const CampoBloco &cb : camposBlocos(d)) {
        // These names are built like those of the sums, with the prefix "db" in place of the
        // group's.
        auto *v = campo(det, u"db"_s + *cb.campo + QString::number(n++), *cb.campo, c.blocos + cb.deslocamento, 0,
                        cb.largura, kAlturaLinhaDetalhe, f, Qt::AlignRight, *cb.formato);
        v->setBlankWhenZero(true);
    }
    auto *media = campo(det, QStringLiteral("dbMedia"), QStringLiteral("MEDIA"), c.media(), 0, kLarguraMedia,
                        kAlturaLinhaDetalhe, f, Qt::AlignRight, d.formatoMedia);
    // Whether an average of zero prints is a choice of the layout, unlike the nine stock columns,
    // which leave it blank.
    media->setBlankWhenZero(!d.mediaComZero);
    det.setHeight(kAlturaLinhaDetalhe);

    const ConteudoEtiqueta conteudo =
        d.etiquetasComPeso ? ConteudoEtiqueta::NumeroPeso : ConteudoEtiqueta::ProducaoEtiqueta;
    auto *lista = listaEtiquetas(det, QStringLiteral("srEtiquetas"), QStringLiteral("Etiquetas"), etiquetas,
                                 kAlturaLinhaDetalhe + 0.4, c.largura, conteudo);
    // Needs both the layout's consent and a pipeline. Without the second list preparaDetalhe finds
    // no srEnderecadas and never groups the addressed tags apart.
    if (d.temEnderecadas && enderecadas) {
        // Placed for a first list of one line: 3.4 + 0.4 + 9.6 + 0.4 = 13.8 mm. The shift moves it
        // down when the first list prints more lines.
        auto *end = listaEtiquetas(det, QStringLiteral("srEnderecadas"), QStringLiteral("Endereçadas"), enderecadas,
                                   kAlturaLinhaDetalhe + 0.4 + 3 * kAlturaEtiqueta + 0.4, c.largura, conteudo);
        end->setShiftRelativeTo(lista);
    }
}

void montaResumo(Report &r, const LayoutBloco &d, const Colunas &c)
{
    Band &s = r.summary();
    s.setHeight(kAlturaLinhaDetalhe + 2);
    regua(s, QStringLiteral("linResumo1"), 0, 0, c.largura);
    if (d.totalNoResumo)
        rotulo(s, QStringLiteral("lblTotalGeral"), QStringLiteral("TOTAL"), 0, 0.6, 30, kAlturaLinhaDetalhe,
               arial(7, true));
    // No reset group, so these are the totals of the whole report.
    somas(s, QStringLiteral("totGeral"), d, c, 0.4, nullptr);
    regua(s, QStringLiteral("linResumo2"), 0, kAlturaLinhaDetalhe + 1.2, c.largura);
}

// Fills one description for each break. Members not assigned here keep the defaults of
// LayoutBloco, so a new default there reaches every layout that does not state its own value.
LayoutsBloco montaTabela()
{
    LayoutsBloco t;

    LayoutBloco &contrato = t.contrato;
    contrato.nome = QStringLiteral("ppReport_Contrato");
    contrato.campoPecas = QStringLiteral("QUANTIDADE_PECAS");
    contrato.legendaDisponivel = QStringLiteral("Listar Somente Caixas em Câmaras  Disponíveis para Venda");
    contrato.grupos = {{QStringLiteral("Contrato"),
                        QStringLiteral("ID_ORDEM_VENDA"),
                        false,
                        {{QStringLiteral("Contrato"), QString(), 16},
                         {QString(), QStringLiteral("ORDEM_VENDA"), 70},
                         {QStringLiteral("Ordem venda"), QString(), 22},
                         {QString(), QStringLiteral("ID_ORDEM_VENDA"), 16},
                         {QStringLiteral("Numero ref."), QString(), 20},
                         {QString(), QStringLiteral("ORDEM_VENDA_NUMERO"), 45, true}}}};

    auto s = [](const char16_t *texto) { return QString::fromUtf16(texto); };
    // Makes a group whose header is a caption of 26 mm followed by its fields, which therefore
    // start at 27. It always puts the caption at index 0 of the items.
    auto grupoSimples = [&](const char16_t *nome, const char16_t *quebra, const char16_t *legenda,
                            std::vector<ItemGrupo> campos) {
        std::vector<ItemGrupo> itens{{s(legenda), QString(), 26}};
        itens.insert(itens.end(), campos.begin(), campos.end());
        return GrupoLayout{s(nome), s(quebra), false, std::move(itens)};
    };
    const GrupoLayout grupoLinha = grupoSimples(u"Linha", u"SEQUENCIAL_LINHA", u"Linha",
                                                {{QString(), s(u"DESCRICAO_LINHA"), 120}});
    const QString mediaCurta = s(u"#,0.0;-#,0.0");

    LayoutBloco &linha = t.linha;
    linha.nome = s(u"ppReport_Linha");
    linha.diasSemDoisPontos = true;
    linha.grupos = {grupoLinha};

    LayoutBloco &data = t.data;
    data.nome = s(u"ppReport_Data");
    data.extras = {{s(u"Data Produção"), s(u"DATA_PRODUCAO"), kFormatoData, 16}};
    data.suprimeRepetidos = true;
    data.formatoMedia = mediaCurta;
    data.etiquetasComPeso = true;
    data.grupos = {grupoLinha};

    LayoutBloco &embalagem = t.embalagem;
    // Copies the production-date layout as it stands at this point, then changes the name and the
    // extra columns. What is set on data after this line would not reach the packaging layout; the
    // line group, the short average and the weights on the tags do.
    embalagem = data;
    embalagem.nome = s(u"ppReport_DataEmbalagem");
    embalagem.extras = {{s(u"Embalagem"), s(u"DATA_ETIQUETA"), kFormatoData, 14},
                        {s(u"Produção"), s(u"DATA_PRODUCAO"), kFormatoData, 14}};

    LayoutBloco &camara = t.camara;
    camara.nome = s(u"ppReport_Camara");
    camara.diasSemDoisPontos = true;
    camara.temEnderecadas = false;
    camara.grupos = {grupoSimples(u"Camara", u"ID_CAMARA", u"Câmara", {{QString(), s(u"DESCRICAO_CAMARA"), 120}})};

    LayoutBloco &grupo = t.grupo;
    grupo.nome = s(u"ppReport_Grupo");
    grupo.diasSemDoisPontos = true;
    grupo.grupos = {grupoSimples(u"Familia", u"CODIGO_FAMILIA", u"Família:",
                                 {{QString(), s(u"CODIGO_FAMILIA"), 14}, {QString(), s(u"NOME_FAMILIA"), 100}}),
                    grupoSimples(u"Grupo", u"CODIGO_GRUPO", u"Grupo:",
                                 {{QString(), s(u"CODIGO_GRUPO"), 14}, {QString(), s(u"NOME_GRUPO"), 100}})};
    // Index 1 is the inner group; the family around it is not kept together and may run over
    // pages.
    grupo.grupos[1].manterJunto = true;

    LayoutBloco &conservacao = t.conservacao;
    conservacao.nome = s(u"ppReport_TipoConservacao");
    conservacao.diasSemDoisPontos = true;
    conservacao.legendaEmissao = s(u"Emissão:");
    conservacao.grupos = {grupoSimples(u"TipoConservacao", u"ID_TIPO_CONSERVACAO", u"Tipo Conservação:",
                                       {{QString(), s(u"ID_TIPO_CONSERVACAO"), 14},
                                        {QString(), s(u"DESC_TIPO_CONSERVACAO"), 100}})};
    // Item 0 is the caption made by grupoSimples. "Tipo Conservação:" gets 34 mm instead of 26,
    // which moves the fields to 35 and 50.
    conservacao.grupos[0].itens[0].largura = 34;

    LayoutBloco &almoxarifado = t.almoxarifado;
    almoxarifado.nome = s(u"ppReportAlmoxarifado");
    almoxarifado.diasSemDoisPontos = true;
    almoxarifado.grupos = {grupoSimples(u"Almoxarifado", u"CODIGO_ALMOXARIFADO", u"Almoxarifado",
                                        {{QString(), s(u"NOME_ALMOXARIFADO"), 120}})};
    // Called last, so it receives the table with the layouts above already filled.
    layoutsBlocoFontes(t);
    return t;
}

} // namespace

const LayoutsBloco &layoutsBloco()
{
    // Built once, on the first call; the language makes that first call safe between threads. The
    // rows live until the program ends, so references to them, and the field pointers that
    // camposBlocos takes from them, stay valid.
    static const LayoutsBloco tabela = montaTabela();
    return tabela;
}

// Builds an empty report that the caller owns; texts, logo and visibility come later from
// preencheCabecalho and preparaDetalhe. enderecadas may be null, which leaves out the second tag
// list.
std::unique_ptr<Report> montaLayoutBloco(const LayoutBloco &d, Pipeline *principal, Pipeline *etiquetas,
                                         Pipeline *enderecadas)
{
    auto r = std::make_unique<Report>();
    r->setName(d.nome);
    r->setPipeline(principal);
    PageSetup &p = r->pageSetup();
    p.setPaper(Paper::A4);
    // Has to be set before the printable width is read below, since that width decides where the
    // columns lie.
    p.orientation = d.paisagem ? Orientation::Landscape : Orientation::Portrait;
    r->setAllowPrintToFile(true);
    r->setAllowPrintToArchive(true);
    r->setDefaultFileType(QStringLiteral("PDF"));
    r->setDefaultFileName(QStringLiteral("($MyDocuments)\\Report.pdf"));
    // Worked out once and handed to the header, groups, detail and summary, so that their columns
    // stand exactly under one another.
    const Colunas c = colunas(d, p.printableRect().width());
    montaCabecalho(*r, d, c);
    montaGrupos(*r, d, c);
    montaDetalhe(*r, d, c, etiquetas, enderecadas);
    montaResumo(*r, d, c);
    montaRodape(*r, d, c.largura);
    return r;
}

// Describes the columns as data, in the order in which they are printed: code, description,
// extras, the nine stock columns, average. It reads the same LayoutBloco as the page builder, so a
// change of caption, field or format reaches both. The final flag is true just for the nine
// columns that somas also adds up.
std::vector<ColunaImpressa> colunasImpressas(const LayoutBloco &d)
{
    std::vector<ColunaImpressa> c;
    c.push_back({QString(), QStringLiteral("Produto"), QStringLiteral("CODIGO_PRODUTO"), QString(), false});
    c.push_back({QString(), QStringLiteral("Descrição"), QStringLiteral("DESCRICAO_PRODUTO"), QString(), false});
    for (const ColunaExtra &e : d.extras)
        c.push_back({QString(), e.legenda, e.campo, e.formato, false});
    const QStringList blocos = {QStringLiteral("Não Endereçadas"), QStringLiteral("Endereçadas"), QStringLiteral("TOTAL")};
    int n = 0;
    for (const CampoBloco &cb : camposBlocos(d)) {
        // Integer division gives the block: indexes 0 to 2 fall under "Não Endereçadas", 3 to 5
        // under "Endereçadas" and 6 to 8 under "TOTAL".
        c.push_back({blocos[n / 3], cb.legenda, *cb.campo, *cb.formato, true});
        ++n;
    }
    c.push_back({QString(), QStringLiteral("Média"), QStringLiteral("MEDIA"), d.formatoMedia, false});
    return c;
}

// The variant stores only the analytic title. The synthetic one is made by exchanging the word in
// brackets, so a title without "(Analítico)" reads the same in both forms.
QString tituloDoRelatorio(const FiltroEstoque &f, const VarianteCabecalho &v)
{
    QString titulo = v.tituloAnalitico;
    if (!f.analitico)
        titulo.replace(QStringLiteral("(Analítico)"), QStringLiteral("(Sintético)"));
    return titulo;
}

// The one place where the filter becomes header text, used by the printed header and by
// blocoDeFiltros, so both word a filter alike. SIF, species and mix are written by
// ExecucaoEstoque::prepara, so a filter state that has not been through it gives none of those
// three texts.
TextosFiltro textosFiltro(const FiltroEstoque &f)
{
    TextosFiltro t;
    t.empresa = f.textoEmpresa.texto();
    t.linha = f.textoLinha.texto();
    t.camara = f.textoCamara.texto();
    t.contrato = f.textoContrato.texto();
    t.conservacao = f.textoConservacao.texto();
    t.produto = f.textoProduto.texto();
    t.almoxarifado = f.textoAlmoxarifado.texto();
    t.sif = f.cabecalhoSIF;
    t.especie = f.cabecalhoEspecieMovimento;
    t.mix = f.cabecalhoMixProduto;
    t.dataBase = f.textoDataBase;
    // Composed even when the period is off and the dates are blank, which leaves just the " a ";
    // callers test f.periodo before they show it. The packaging dates work the same way with
    // f.embalagem.
    t.producao = f.textoDataInicial + QStringLiteral(" a ") + f.textoDataFinal;
    t.embalagem = f.textoEmbalagemInicio + QStringLiteral(" a ") + f.textoEmbalagemFim;
    t.dias = f.textoDiasIni + QStringLiteral(" à ") + f.textoDiasFim;
    return t;
}

// The filter block as pairs of caption and text. Filters that can be switched off appear only when
// on, following what preencheCabecalho shows or hides; the others are listed even when unset, with
// their "all" text.
std::vector<std::pair<QString, QString>> blocoDeFiltros(const FiltroEstoque &f, const VarianteCabecalho &)
{
    const TextosFiltro t = textosFiltro(f);
    std::vector<std::pair<QString, QString>> b = {
        {QStringLiteral("Empresa:"), t.empresa},
        {QStringLiteral("Linha:"), t.linha},
        {QStringLiteral("Câmara:"), t.camara},
        {QStringLiteral("Contrato:"), t.contrato},
        {QStringLiteral("Tipo Conservação:"), t.conservacao},
        {QStringLiteral("Produto:"), t.produto},
        {QStringLiteral("Almoxarifado:"), t.almoxarifado},
        {QStringLiteral("SIF:"), t.sif},
        {QStringLiteral("Espécie Movimento:"), t.especie},
    };
    if (f.mix)
        b.push_back({QStringLiteral("Mix de Produto:"), t.mix});
    if (f.dataBase)
        b.push_back({QStringLiteral("Data Base:"), t.dataBase});
    if (f.periodo)
        b.push_back({QStringLiteral("Produção:"), t.producao});
    if (f.embalagem)
        b.push_back({QStringLiteral("Embalagem:"), t.embalagem});
    b.push_back({QStringLiteral("Dias Estoque:"), t.dias});
    // The check box lines have no caption of their own, so the first half of the pair is empty.
    if (f.somenteDisponivel)
        b.push_back({QString(), QStringLiteral("Listar Somente Caixas em Câmaras Disponíveis para Venda")});
    // The value 1 leaves blocked production out and adds no line, just as mostraProducaoBloqueada
    // hides its box for it.
    if (f.producaoBloqueada == 0)
        b.push_back({QString(), QStringLiteral("Listar Caixas com produção \"Bloqueada\"")});
    else if (f.producaoBloqueada == 2)
        b.push_back({QString(), QStringLiteral("Listar Caixas somente com produção \"Bloqueada\"")});
    return b;
}

namespace {

// Columns of the product layout (mm from the printable area's left edge). "SIF" stands
// after "Dt. Produção" and "Data Validade" after "Dias Validade" as designed; the
// header handler hides and places them by break.
struct ColunaProduto
{
    const char16_t *legenda;
    const char16_t *nome;   // lbl<nome> caption, db<nome> field
    const char16_t *campo;
    // esquerda and largura place the value in the detail. larguraLegenda may be wider than the
    // value, in which case a right-aligned caption extends to the left of it.
    double esquerda, largura, larguraLegenda;
    enum { Contagem, Peso, Data, Texto } tipo;
    // A zero in this column prints instead of being left blank. Only "Dias Validade" sets it,
    // where zero days is a value worth reading.
    bool zeroImpresso = false;
};

// The order counts for the first two entries: the totals of montaLayoutProduto take boxes from
// index 0 and kilograms from index 1.
const ColunaProduto kColunasProduto[] = {
    {u"Qtde Caixas", u"Caixas", u"CAIXAS", 20, 20, 20, ColunaProduto::Contagem},
    {u"Quilos", u"Peso", u"PESO", 44, 24, 24, ColunaProduto::Peso},
    {u"Dt. Produção", u"DataProducao", u"DATA_PRODUCAO", 76, 22, 22, ColunaProduto::Data},
    {u"SIF", u"Sif", u"CODIGO_SIF", 105.0, 14, 14, ColunaProduto::Texto},
    {u"Dias Produção", u"DiasProducao", u"QTDE_DIAS", 119.8, 12, 22, ColunaProduto::Contagem},
    {u"Dias Validade", u"DiasValidade", u"DIAS_VALIDADE", 143.2, 12, 22, ColunaProduto::Contagem, true},
    {u"Data Validade", u"DataValidade", u"DATA_VALIDADE", 166.0, 20, 22, ColunaProduto::Data},
};

} // namespace

// The product layout: the shared frame, one group per product with the caption line in its header,
// and a detail of seven columns instead of the stock blocks. Its columns come from kColunasProduto
// and lie at fixed places; PosicaoColuna entries of the header variant can move or hide them by
// name afterwards.
std::unique_ptr<Report> montaLayoutProduto(Pipeline *principal, Pipeline *etiquetas, Pipeline *enderecadas)
{
    auto r = std::make_unique<Report>();
    r->setName(QStringLiteral("ppReport_Produto"));
    r->setPipeline(principal);
    PageSetup &p = r->pageSetup();
    p.setPaper(Paper::A4);
    p.orientation = Orientation::Portrait;
    r->setAllowPrintToFile(true);
    r->setAllowPrintToArchive(true);
    r->setDefaultFileType(QStringLiteral("PDF"));
    r->setDefaultFileName(QStringLiteral("($MyDocuments)\\Report.pdf"));
    const double w = p.printableRect().width();

    // Serves the frame and the footer only. With the defaults there is no address row unless
    // LayoutBloco turns it on, so the same object must go to both calls.
    const LayoutBloco moldura;   // the frame's defaults
    Shape *cinza = montaMoldura(*r, moldura, w);
    // This layout's logo is smaller.
    r->find<Image>(QStringLiteral("imgLogo"))->setGeometry(0, 0, 42.1, 12.4);
    // 16.0 + 9 * 3.6 + 1.4 = 49.8, the same place the rule has in the block layouts. It too
    // follows the grey box when the filter block grows.
    const double yRegua = kTopoFiltro + 9 * kAlturaFiltro + 1.4;
    regua(r->pageHeader(), QStringLiteral("linFiltro"), 0, yRegua, w)->setShiftRelativeTo(cinza);
    r->pageHeader().setHeight(yRegua + 1);

    // One group per product: code and description, then the caption line.
    Group &grupo = r->addGroup(QStringLiteral("Produto"));
    // The break compares N_CODIGO_PRODUTO while the header prints CODIGO_PRODUTO, so the main
    // query has to deliver both.
    grupo.setBreakField(QStringLiteral("N_CODIGO_PRODUTO"));
    Band &gh = grupo.header();
    campo(gh, QStringLiteral("dbGrupoCodigo"), QStringLiteral("CODIGO_PRODUTO"), 0, 0.6, 16, 4.4, arial(10),
          Qt::AlignRight);
    campo(gh, QStringLiteral("dbGrupoDescricao"), QStringLiteral("DESCRICAO_PRODUTO"), 18, 0.6, w - 18, 4.4, arial(10));
    regua(gh, QStringLiteral("linGrupoProduto"), 0, 5.4, w);
    Band &det = r->detail();
    det.setStretch(true);
    const QFont fonte = arial(7);
    for (const ColunaProduto &c : kColunasProduto) {
        const bool direita = c.tipo == ColunaProduto::Contagem || c.tipo == ColunaProduto::Peso;
        // Right-aligned captions share the right edge of their values: "Dias Validade" starts at
        // 143.2 + 12 - 22 = 133.2, and caption and value both end at 155.2. Dates and texts share
        // the left edge instead.
        const double xLegenda = direita ? c.esquerda + c.largura - c.larguraLegenda : c.esquerda;
        rotulo(gh, u"lbl"_s + QString::fromUtf16(c.nome), QString::fromUtf16(c.legenda), xLegenda, 6.2,
               c.larguraLegenda, 3.8, arial(8, true), direita ? Qt::AlignRight : Qt::AlignLeft);
        const QString formato = c.tipo == ColunaProduto::Contagem ? kFormatoContagem
                                : c.tipo == ColunaProduto::Peso   ? kFormatoPeso
                                : c.tipo == ColunaProduto::Data   ? kFormatoData
                                                                  : QString();
        auto *f = campo(det, u"db"_s + QString::fromUtf16(c.nome), QString::fromUtf16(c.campo), c.esquerda, 0,
                        c.largura, kAlturaLinhaDetalhe, fonte, direita ? Qt::AlignRight : Qt::AlignLeft, formato);
        f->setBlankWhenZero(!c.zeroImpresso);
    }
    regua(gh, QStringLiteral("linGrupoLegendas"), 0, 10.2, w);
    gh.setHeight(11);
    det.setHeight(kAlturaLinhaDetalhe);
    // No title here, so the list is two lines high, which is why the next one is placed with 2 *
    // kAlturaEtiqueta. It also means there is no title label for preparaDetalhe to change.
    auto *lista = listaEtiquetas(det, QStringLiteral("srEtiquetas"), QString(), etiquetas, kAlturaLinhaDetalhe + 0.4,
                                 w, ConteudoEtiqueta::EtiquetaPeso);
    if (enderecadas) {
        auto *end = listaEtiquetas(det, QStringLiteral("srEnderecadas"), QStringLiteral("Endereçadas"), enderecadas,
                                   kAlturaLinhaDetalhe + 0.4 + 2 * kAlturaEtiqueta + 0.4, w,
                                   ConteudoEtiqueta::NumeroPeso);
        end->setShiftRelativeTo(lista);
    }

    // "Total" per product and "Total Geral": the sums of boxes and kilograms.
    auto somasProduto = [&](Band &b, const QString &prefixo, const QString &legenda, Group *reinicio) {
        const ColunaProduto &cx = kColunasProduto[0], &kg = kColunasProduto[1];
        regua(b, u"lin"_s + prefixo, 0, 0, kg.esquerda + kg.largura);
        rotulo(b, u"lbl"_s + prefixo, legenda, 0, 0.6, 20, kAlturaLinhaDetalhe + 0.4, arial(8, true));
        for (const ColunaProduto *c : {&cx, &kg}) {
            auto *t = texto<Total>(b, prefixo + QString::fromUtf16(c->campo), c->esquerda, 0.6, c->largura,
                                   kAlturaLinhaDetalhe + 0.4, arial(8, true), Qt::AlignRight);
            t->setDataField(QString::fromUtf16(c->campo));
            // Compares addresses, which works because cx refers to the array entry itself and not
            // to a copy.
            t->setDisplayFormat(c == &cx ? kFormatoContagem : kFormatoPeso);
            t->setBlankWhenZero(true);
            t->setResetGroup(reinicio);
        }
        b.setHeight(kAlturaLinhaDetalhe + 1.6);
    };
    somasProduto(grupo.footer(), QStringLiteral("totProduto"), QStringLiteral("Total"), &grupo);
    // The grand total uses the same helper with no reset group; its closing rule is added
    // afterwards because the product footer has none.
    somasProduto(r->summary(), QStringLiteral("totGeral"), QStringLiteral("Total Geral"), nullptr);
    regua(r->summary(), QStringLiteral("linResumo2"), 0, kAlturaLinhaDetalhe + 1.2, w);
    montaRodape(*r, moldura, w);
    return r;
}


// Maps the choice to the second check box: 0 lists blocked production too, 1 leaves it out and
// shows nothing, other values (2 in the filter) mean only blocked. Each case sets visibility, mark
// and caption, so the outcome does not depend on what the elements held before.
void mostraProducaoBloqueada(int itemIndex, CheckBox &marca, Label &rotulo)
{
    switch (itemIndex) {
    case 0:
        marca.setVisible(true);
        marca.setChecked(true);
        rotulo.setVisible(true);
        rotulo.setCaption(QStringLiteral("Listar Caixas com produção \"Bloqueada\""));
        break;
    case 1:
        marca.setVisible(false);
        marca.setChecked(false);
        rotulo.setVisible(false);
        rotulo.setCaption(QString());
        break;
    default:
        marca.setVisible(true);
        marca.setChecked(true);
        rotulo.setVisible(true);
        rotulo.setCaption(QStringLiteral("Listar Caixas somente com produção \"Bloqueada\""));
        break;
    }
}

namespace {

// For elements the caller cannot do without: a missing name stops with an error that gives the
// layout and the element, instead of a null pointer being used. The name has to belong to an
// element of type T.
template<typename T>
T &elemento(Report &r, const QString &nome)
{
    T *e = r.find<T>(nome);
    if (!e)
        throw std::logic_error("layout " + r.name().toStdString() + " lacks " + nome.toStdString());
    return *e;
}

// The lenient counterpart of elemento: names the layout does not have are skipped, so one call
// serves layouts with and without the element.
void mostra(Report &r, std::initializer_list<const char16_t *> nomes, bool visivel)
{
    for (const char16_t *n : nomes)
        if (Element *e = r.findElement(QString::fromUtf16(n)))
            e->setVisible(visivel);
}

} // namespace

// Writes the filter state into the header of a layout already built and applies the differences of
// the break from VarianteCabecalho. It sets visibility for both the on and the off case, so a
// layout can be filled again with another filter. The company is not written here unless the
// variant asks for the label form.
void preencheCabecalho(Report &r, const FiltroEstoque &f, const VarianteCabecalho &v, const QImage &logo)
{
    const TextosFiltro t = textosFiltro(f);
    elemento<Image>(r, QStringLiteral("imgLogo")).setPicture(logo);
    elemento<Label>(r, QStringLiteral("vlCamara")).setCaption(t.camara);
    elemento<Label>(r, QStringLiteral("vlContrato")).setCaption(t.contrato);
    elemento<Label>(r, QStringLiteral("vlConservacao")).setCaption(t.conservacao);
    elemento<Label>(r, QStringLiteral("vlProduto")).setCaption(t.produto);
    elemento<Label>(r, QStringLiteral("vlLinha")).setCaption(t.linha);
    elemento<Label>(r, QStringLiteral("vlAlmoxarifado")).setCaption(t.almoxarifado);
    elemento<Label>(r, QStringLiteral("vlDias")).setCaption(t.dias);
    elemento<Memo>(r, QStringLiteral("mmSIF")).setText(t.sif);
    elemento<Memo>(r, QStringLiteral("mmEspecie")).setText(t.especie);
    mostra(r, {u"capMix", u"vlMix"}, f.mix);
    elemento<Label>(r, QStringLiteral("vlMix")).setCaption(t.mix);
    mostra(r, {u"capDataBase", u"vlDataBase"}, f.dataBase);
    elemento<Label>(r, QStringLiteral("vlDataBase")).setCaption(t.dataBase);
    auto &disponivel = elemento<CheckBox>(r, QStringLiteral("chkDisponivel"));
    disponivel.setChecked(f.somenteDisponivel);
    disponivel.setVisible(true);
    mostraProducaoBloqueada(f.producaoBloqueada, elemento<CheckBox>(r, QStringLiteral("chkBloqueada")),
                            elemento<Label>(r, QStringLiteral("lblBloqueada")));
    // The caption is rewritten only when the period is on; when off, both elements are hidden and
    // an old text does not show.
    mostra(r, {u"capProducao", u"vlProducao"}, f.periodo);
    if (f.periodo)
        elemento<Label>(r, QStringLiteral("vlProducao")).setCaption(t.producao);
    mostra(r, {u"capEstoqueEm", u"sysEstoqueEm"}, !f.periodo || v.estoqueEmComPeriodo);
    // Has to come after the line above, which may just have shown the pair: with no period, an
    // as-of date and passo10, "Estoque em:" is switched on there and off again here.
    if (v.passo10 && f.dataBase)
        mostra(r, {u"capEstoqueEm", u"sysEstoqueEm"}, false);
    // An empty title in the variant leaves the label as it is.
    if (!v.tituloAnalitico.isEmpty())
        elemento<Label>(r, QStringLiteral("lblTitulo")).setCaption(tituloDoRelatorio(f, v));
    // Moves and hides columns by break. Only left edge and visibility change, the width stays as
    // built, and caption and value are separate elements, so both need an entry to move together.
    for (const PosicaoColuna &p : v.colunas) {
        Element &e = elemento<Element>(r, p.elemento);
        e.setVisible(p.visivel);
        e.setLeft(p.esquerda);
    }
    mostra(r, {u"capEmbalagem", u"vlEmbalagem"}, f.embalagem);
    if (f.embalagem)
        elemento<Label>(r, QStringLiteral("vlEmbalagem")).setCaption(t.embalagem);
    if (v.repetidosSoNoSintetico)
        repetidosSoNoSintetico(r, !f.analitico);
    if (v.empresaEnderecoUsuario)
        empresaEnderecoUsuario(r, f);
}

// The supplier layout: in the synthetic form code and description print once per run of
// equal values and the line and product subtotals print; in the analytic form neither.
void repetidosSoNoSintetico(Report &r, bool sintetico)
{
    // These two fields are required, whereas the groups below may be absent from a layout and are
    // then passed over.
    for (const char16_t *nome : {u"dbCodigoProduto", u"dbDescricaoProduto"})
        elemento<DataField>(r, QString::fromUtf16(nome)).setSuppressRepeatedValues(sintetico);
    for (const char16_t *nome : {u"Linha", u"Produto"})
        if (Group *g = r.findGroup(QString::fromUtf16(nome)))
            g->footer().setVisible(sintetico);
}

// Break 14: the company and the user are labels, and the address row reads the search
// parts (blank ones as "<Todas>"/"<Todos>") or the chosen address.
void empresaEnderecoUsuario(Report &r, const FiltroEstoque &f)
{
    // Works only on a layout built with filtroEndereco: that is where montaMoldura makes the
    // company a label and adds vlEndereco, and where the footer has lblUsuarioNome. On a frame
    // without them elemento throws.
    elemento<Label>(r, QStringLiteral("vlEmpresa"))
        .setCaption(QStringLiteral("( ") + f.textoEmpresa.codigo + QStringLiteral(" )") + QStringLiteral(" - ")
                    + f.textoEmpresa.descricao);
    QString endereco;
    if (f.estruturaEndereco) {
        // Trimming is used only to decide whether the part is blank; a part that has text is
        // printed as typed. With street "A" and the rest blank, the line starts with "Rua: A" and
        // the other three show their placeholder.
        auto parte = [](const QString &t, const QString &vazio) { return t.trimmed().isEmpty() ? vazio : t; };
        const QString todas = QStringLiteral(" <Todas> "), todos = QStringLiteral(" <Todos> ");
        endereco = QStringLiteral("Rua: ") + parte(f.rua, todas) + u' ' + QStringLiteral("Coluna: ")
                   + parte(f.coluna, todas) + u' ' + QStringLiteral("Nível: ") + parte(f.nivel, todos) + u' '
                   + QStringLiteral("Apto: ") + parte(f.apto, todos);
    } else {
        endereco = f.textoEndereco.texto();
    }
    elemento<Label>(r, QStringLiteral("vlEndereco")).setCaption(endereco);
    elemento<Label>(r, QStringLiteral("lblUsuarioNome")).setCaption(f.usuarioBanco);
}

// Switches the tag lists by the filter and reopens, through the callbacks, only the ones that will
// print, so the synthetic form asks for no tags here. reabreEtiquetas must be callable in the
// analytic form, and reabreEnderecadas whenever the grouping applies, since calling an empty
// std::function throws.
void preparaDetalhe(Report &r, const FiltroEstoque &f, const std::function<void()> &reabreEtiquetas,
                    const std::function<void()> &reabreEnderecadas, bool retitula)
{
    auto &lista = elemento<SubReport>(r, QStringLiteral("srEtiquetas"));
    lista.setVisible(f.analitico);
    if (f.analitico)
        reabreEtiquetas();
    SubReport *enderecadas = r.find<SubReport>(QStringLiteral("srEnderecadas"));
    // Three conditions at once: analytic form, grouping asked for, and a layout that has the
    // second list. A camera layout built without it keeps a single list even if grouping was
    // ticked.
    const bool agrupa = f.analitico && f.agruparEnderecadas && enderecadas;
    if (enderecadas)
        enderecadas->setVisible(agrupa);
    if (agrupa)
        reabreEnderecadas();
    if (retitula) {
        // With the addressed tags in a list of their own, the first one holds the rest and says
        // so. Setting the title in both cases brings "Etiquetas" back when the grouping is off,
        // and a list built without a title is left alone.
        if (Label *t = lista.title().find<Label>(QStringLiteral("lblTitulosrEtiquetas")))
            t->setCaption(agrupa ? QStringLiteral("Não Endereçadas") : QStringLiteral("Etiquetas"));
    }
}

} // namespace est03::estoque
