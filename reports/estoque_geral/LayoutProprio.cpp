// The layouts of the breaks with their own sources: the stock-block rows of breaks 6, 11
// and 12, and the separation-lot, supplier and chamber-and-address layouts, built over
// the shared frame.

#include "reports/estoque_geral/LayoutEstoque.h"
#include "reports/estoque_geral/LayoutMoldura.h"

#include "platform/report/Elements.h"
#include "platform/report/Pipeline.h"
#include "platform/report/Report.h"
#include "platform/report/SubReport.h"

using namespace est03::report;
using namespace Qt::Literals::StringLiterals;

namespace est03::estoque {

// Fills three stock-block definitions with plain data and builds four whole reports element by
// element. Each builder runs the same path: a new report bound to its main pipeline, the shared
// frame, the page header, then groups from the outermost inwards, the detail band and the summary.
// One list of columns per report gives the position, width and format to the captions, the detail
// fields and most totals, so a column is moved in one place. Totals and later settings pick
// columns by index, so the order of each list matters. The functions at the end are the way in
// from outside.
void layoutsBlocoFontes(LayoutsBloco &t)
{
    // Members not assigned here keep the defaults declared in LayoutBloco, so t is expected to
    // arrive freshly constructed. This definition replaces the three piece columns, while the next
    // two keep the default ones.
    LayoutBloco &rastreabilidade = t.rastreabilidade;
    rastreabilidade.nome = u"ppReport_Rastreabilidade"_s;
    rastreabilidade.paisagem = true;
    // The values follow the member order of ColunaExtra: caption, field, an empty format for plain
    // text, a width of 44 instead of 16, and centred.
    rastreabilidade.extras = {{u"Rastreabilidade"_s, u"RASTREABILIDADE"_s, QString(), 44, true}};
    rastreabilidade.campoPecasNaoEnd = u"QTD_PC_NAO_END"_s;
    rastreabilidade.campoPecasEnd = u"QTD_PC_END"_s;
    rastreabilidade.campoPecas = u"QTD_PC"_s;
    rastreabilidade.legendaPecas = u"Pc"_s;
    rastreabilidade.formatoMedia = u"#,0.0;-#,0.0"_s;
    rastreabilidade.mediaComZero = true;
    rastreabilidade.suprimeRepetidos = true;
    rastreabilidade.campoUsuario = u"USUARIO"_s;
    // The order is the nesting, line outside and product inside. The product group has no items
    // and ends in false, true: not kept together, but without bands, so it breaks and can be
    // summed over while printing nothing.
    rastreabilidade.grupos = {{u"Linha"_s, u"SEQUENCIAL_LINHA"_s, false,
                               {{u"Linha"_s, QString(), 14}, {QString(), u"DESCRICAO_LINHA"_s, 120}}},
                              {u"Produto"_s, u"CODIGO_PRODUTO"_s, false, {}, false, true}};

    LayoutBloco &abate = t.abate;
    abate.nome = u"ppReport_LinhaAbate"_s;
    abate.diasSemDoisPontos = true;
    // The true after the break field makes the group follow the printed text. The first item is a
    // caption with an empty field, so the text that counts is that of the second item,
    // DESCRICAO_LINHA.
    abate.grupos = {{u"Classificacao"_s, u"DESCRICAO_LINHA"_s, true,
                     {{u"Classificação Abate"_s, QString(), 36}, {QString(), u"DESCRICAO_LINHA"_s, 100}}}};

    LayoutBloco &nomenclatura = t.nomenclatura;
    nomenclatura.nome = u"ppReport_Nomenclatura"_s;
    nomenclatura.diasSemDoisPontos = true;
    nomenclatura.totalNoResumo = true;
    // The same line group as in the first definition, here one level down: a change of
    // NOMENCLATURA starts the lines afresh.
    nomenclatura.grupos = {{u"Nomenclatura"_s, u"NOMENCLATURA"_s, false,
                            {{u"Nomenclatura:"_s, QString(), 26}, {QString(), u"NOMENCLATURA"_s, 100}}},
                           {u"Linha"_s, u"SEQUENCIAL_LINHA"_s, false,
                            {{u"Linha"_s, QString(), 14}, {QString(), u"DESCRICAO_LINHA"_s, 120}}}};
}

namespace {

const QColor kAmarelo(255, 255, 128);
const QColor kCinza(215, 215, 215);
// The part after the semicolon formats negative values. Whether a zero shows is decided apart from
// the format, through setBlankWhenZero on each field or total.
const QString kContagem = u"#,0;-#,0"_s;
const QString kPeso = u"#,0.000;-#,0.000"_s;
const QString kData = u"dd/mm/yyyy"_s;
constexpr double kLinha = 3.4;   // a detail line

// Paper and orientation are set here because the builders read the printable width right
// afterwards and derive their column positions from it. The name must be set here too, since the
// frames copy it from the report. The caller owns the report; the pipeline is handed on as a raw
// pointer.
std::unique_ptr<Report> novoLayout(const QString &nome, Paper papel, Pipeline *principal)
{
    auto r = std::make_unique<Report>();
    r->setName(nome);
    r->setPipeline(principal);
    r->pageSetup().setPaper(papel);
    r->pageSetup().orientation = Orientation::Portrait;
    r->setAllowPrintToFile(true);
    r->setAllowPrintToArchive(true);
    r->setDefaultFileType(u"PDF"_s);
    r->setDefaultFileName(u"($MyDocuments)\\Report.pdf"_s);
    return r;
}

// A column of a layout: caption over a field.
struct Coluna
{
    QString legenda;
    QString campo;
    double x;
    double largura;
    QString formato;
    // Right alignment is the default because numbers and dates prevail in the lists; text columns
    // state AlignLeft. An entry must give an alignment before it can give a name.
    Qt::Alignment alinhamento = Qt::AlignRight;
    QString nome = {};   // of the data field, when not "db" and the column
};

// Captions at y under the frame's code box, each over its column.
void legendas(Band &h, Element *abaixoDe, const std::vector<Coluna> &colunas, double y, const QFont &f,
              const QString &prefixo = u"lblCol"_s)
{
    // The name is the prefix plus the field, so a field may appear once per list. Each caption is
    // tied to the element given, and moves down with it when the filter block above takes more
    // room.
    for (const Coluna &c : colunas)
        rotulo(h, prefixo + c.campo, c.legenda, c.x, y, c.largura, 3.6, f, c.alinhamento)->setShiftRelativeTo(abaixoDe);
}

// The fields come back in the order of the columns, so callers address them by the same index:
// campos[1] belongs to colunas[1]. Inserting a column means checking the indexes used after the
// call.
std::vector<DataField *> linhaDetalhe(Band &b, const std::vector<Coluna> &colunas, double pontos)
{
    std::vector<DataField *> campos;
    for (const Coluna &c : colunas) {
        // A column without a name of its own yields, for example, "dbPESO". The supplier layout
        // names its code and description fields explicitly.
        auto *d = campo(b, c.nome.isEmpty() ? u"db"_s + c.campo : c.nome, c.campo, c.x, 0, c.largura, kLinha, arial(pontos), c.alinhamento,
                        c.formato);
        campos.push_back(d);
    }
    return campos;
}

// Places a total exactly under its column by reusing the column's position, width, field and
// format. The total restarts with the group in reinicio; the summaries pass null, for a total over
// the whole report. With zero false a total of nothing stays blank, with true it prints 0.
Total *soma(Band &b, const QString &nome, const Coluna &c, double y, Group *reinicio, bool zero,
            TotalKind tipo = TotalKind::Sum)
{
    auto *t = b.add<Total>(nome);
    t->setGeometry(c.x, y, c.largura, kLinha);
    t->setFont(arial(7, true));
    t->setDataField(c.campo);
    t->setDisplayFormat(c.formato);
    t->setBlankWhenZero(!zero);
    t->setResetGroup(reinicio);
    t->setTotalKind(tipo);
    return t;
}

// Separation lot (break 13): a group per lot, a group per product inside it with the
// captions, the boxes and kilograms summed per lot and in all.
std::unique_ptr<Report> loteSeparacao(Pipeline *principal, Pipeline *etiquetas, Pipeline *enderecadas)
{
    auto r = novoLayout(u"ppReport_LoteSeparacao"_s, Paper::A4, principal);
    const double w = r->pageSetup().printableRect().width();
    // The shared frame takes a LayoutBloco, so a default one is filled with the report's name and
    // serves for both the header and the footer.
    LayoutBloco frame;
    frame.nome = r->name();
    Shape *cinza = montaMoldura(*r, frame, w);
    // The frame has already created the logo under this name, so this must follow montaMoldura; it
    // replaces the size set there.
    r->find<Image>(u"imgLogo"_s)->setGeometry(0, 0, 42.1, 12.4);
    Band &h = r->pageHeader();
    regua(h, u"linFiltro"_s, 0, cinza->top() + 5.4, w)->setShiftRelativeTo(cinza);
    // The page header ends 1 below the rule. The column captions are not here but in the product
    // header, where they repeat for each product.
    h.setHeight(cinza->top() + 6.4);

    const std::vector<Coluna> colunas = {
        {u"Qtde Caixas"_s, u"CAIXAS"_s, 20, 20, kContagem},
        {u"Quilos"_s, u"PESO"_s, 44, 24, kPeso},
        {u"Dt. Produção"_s, u"DATA_PRODUCAO"_s, 72, 20, kData},
        {u"Qtde Dias"_s, u"QTDE_DIAS"_s, 96, 16, kContagem},
        {u"SIF"_s, u"CODIGO_SIF"_s, 116, 14, QString()},
        {u"Data Validade"_s, u"DATA_VALIDADE"_s, 134, 22, kData},
    };

    // Groups nest in the order they are added: the lot must come before the product for a lot to
    // hold several products.
    Group &lote = r->addGroup(u"Lote"_s);
    lote.setBreakField(u"ETIQUETA_LOTE"_s);
    Band &hl = lote.header();
    hl.setHeight(5.4);
    rotulo(hl, u"lblLote"_s, u"Lote:"_s, 0, 0.6, 14, 4.4, arial(10), Qt::AlignRight);
    campo(hl, u"dbEtiquetaLote"_s, u"ETIQUETA_LOTE"_s, 16, 0.6, 80, 4.4, arial(10, true));
    Band &fl = lote.footer();
    fl.setHeight(kLinha + 1.4);
    // The rule is 70 wide to span the caption and the two summed columns, which end at 44 + 24 =
    // 68.
    regua(fl, u"linTotalLote"_s, 0, 0, 70);
    rotulo(fl, u"lblTotalLote"_s, u"Total"_s, 0, 0.4, 18, kLinha, arial(8, true));
    // Indexes 0 and 1 are the boxes and the kilograms. Passing the lot group restarts both sums at
    // each new lot.
    soma(fl, u"totLoteCaixas"_s, colunas[0], 0.4, &lote, false);
    soma(fl, u"totLotePeso"_s, colunas[1], 0.4, &lote, false);

    // A lot may hold several products: each gets its own heading.
    Group &produto = r->addGroup(u"Produto"_s);
    produto.setBreakField(u"SEQUENCIAL_PRODUTO"_s);
    Band &hp = produto.header();
    // Lets the band grow with the wrapped description. The rules and captions below are shifted
    // relative to that field; without the shift, a second line of text would print over them.
    hp.setStretch(true);
    campo(hp, u"dbCodigoProduto"_s, u"CODIGO_PRODUTO"_s, 0, 0.4, 14, 4.4, arial(10), Qt::AlignRight);
    // A long description wraps; the captions move down under it.
    auto *descricao = campo(hp, u"dbDescricaoProduto"_s, u"DESCRICAO_PRODUTO"_s, 16, 0.4, w - 16, 4.4, arial(10));
    descricao->setWordWrap(true);
    regua(hp, u"linProduto"_s, 0, 5, w)->setShiftRelativeTo(descricao);
    for (const Coluna &c : colunas)
        rotulo(hp, u"lblCol"_s + c.campo, c.legenda, c.x, 5.4, c.largura, 3.6, arial(8, true), c.alinhamento)
            ->setShiftRelativeTo(descricao);
    regua(hp, u"linLegendas"_s, 0, 9.2, w)->setShiftRelativeTo(descricao);
    hp.setHeight(9.8);

    Band &det = r->detail();
    det.setStretch(true);
    det.setHeight(kLinha);
    auto campos = linhaDetalhe(det, colunas, 7);
    // Index 4 is the SIF code, where a zero is left blank.
    campos[4]->setBlankWhenZero(true);
    // The tag list starts 0.4 below the row, at 3.8. Its title is empty and hidden, so the heading
    // comes from the column caption changed below.
    auto *lista = listaEtiquetas(det, u"srEtiquetas"_s, QString(), etiquetas, kLinha + 0.4, w, true);
    lista->title().setVisible(false);
    // The caption is looked up by the list's own name, so renaming the list means changing this
    // text as well. If it is not found, the caption stays as it was built.
    if (Label *l = lista->columnHeader().find<Label>(u"lblCol1srEtiquetas"_s))
        l->setCaption(u"Etiqueta"_s);
    // A null pipeline means no addressed list. The starting position is 3.4 + 0.4 + 3 * 3.2 + 0.4
    // = 13.8, and the shift keeps the second list below the first when that one grows.
    if (enderecadas)
        listaEtiquetas(det, u"srEnderecadas"_s, u"Endereçadas"_s, enderecadas, kLinha + 0.4 + 3 * 3.2 + 0.4, w, true)
            ->setShiftRelativeTo(lista);

    Band &s = r->summary();
    s.setHeight(kLinha + 2);
    regua(s, u"linResumo1"_s, 0, 0, w);
    rotulo(s, u"lblTotalGeral"_s, u"Total Geral"_s, 0, 0.6, 20, kLinha, arial(8, true));
    // With no group to restart them, these two run over all lots.
    soma(s, u"totGeralCaixas"_s, colunas[0], 0.6, nullptr, false);
    soma(s, u"totGeralPeso"_s, colunas[1], 0.6, nullptr, false);
    regua(s, u"linResumo2"_s, 0, kLinha + 1.2, w);
    montaRodape(*r, frame, w);
    return r;
}

// Production date and supplier (break 16): one "TOTAL" block; the line and product
// footers and the suppressed repeats are switched by the header handler per form.
std::unique_ptr<Report> dataFornecedor(Pipeline *principal, Pipeline *etiquetas, Pipeline *enderecadas)
{
    auto r = novoLayout(u"ppReport_DataFornecedor"_s, Paper::A4, principal);
    const double w = r->pageSetup().printableRect().width();
    LayoutBloco frame;
    frame.nome = r->name();
    Shape *cinza = montaMoldura(*r, frame, w);
    Band &h = r->pageHeader();
    // The yellow block is 52 wide (12 + 14 + 26) and the average takes 14 to its right. With a
    // printable width of 190 the block starts at 124, the average at 176, and the supplier column
    // gets 124 - 97 = 27, ending 1 short of the block.
    const double xBloco = w - 52 - 14;
    const std::vector<Coluna> colunas = {
        {u"Produto"_s, u"CODIGO_PRODUTO"_s, 0, 12, QString(), Qt::AlignRight, u"dbCodigoProduto"_s},
        {u"Descrição"_s, u"DESCRICAO_PRODUTO"_s, 13, 58, QString(), Qt::AlignLeft, u"dbDescricaoProduto"_s},
        {u"Data Produção"_s, u"DATA_PRODUCAO"_s, 72, 22, kData, Qt::AlignLeft},
        {u"Fornecedor"_s, u"FORNECEDOR"_s, 96, xBloco - 97, QString(), Qt::AlignLeft},
        {u"Cx"_s, u"CAIXAS"_s, xBloco, 12, kContagem},
        {u"Pçs"_s, u"QUANTIDADE"_s, xBloco + 12, 14, kContagem},
        {u"Kg"_s, u"PESO"_s, xBloco + 26, 26, kPeso},
        {u"Média"_s, u"MEDIA"_s, xBloco + 52, 14, u"#,0.0;-#,0.0"_s},
    };
    // Base line for the header, from the code box. With the box at 20, y is 26.4: rule at 25.6,
    // yellow title from 26.4 to 30.4, captions from 31.0, lower rule at 34.8 and a band height of
    // 35.8.
    const double y = cinza->top() + 6.4;
    regua(h, u"linFiltro"_s, 0, y - 0.8, w)->setShiftRelativeTo(cinza);
    caixa(h, u"shpBlocoTotal"_s, xBloco, y, 52, 4, kAmarelo, 0.75)->setShiftRelativeTo(cinza);
    rotulo(h, u"lblBlocoTotal"_s, u"TOTAL"_s, xBloco, y + 0.4, 52, 3.4, arial(8, true), Qt::AlignHCenter)
        ->setShiftRelativeTo(cinza);
    legendas(h, cinza, colunas, y + 4.6, arial(8));
    regua(h, u"linLegendas"_s, 0, y + 8.4, w)->setShiftRelativeTo(cinza);
    h.setHeight(y + 9.4);

    // Adds the yellow box and over it the three sums, indexes 4 to 6. The average at index 7 is
    // left out, as averages of rows cannot be added up. The prefix keeps the names apart between
    // the line, product and report totals.
    auto somas = [&](Band &b, const QString &prefixo, Group *reinicio, double yy) {
        caixa(b, prefixo + u"Amarelo"_s, xBloco, yy, 52, kLinha + 0.4, kAmarelo);
        for (int i = 4; i <= 6; ++i)
            soma(b, prefixo + colunas[size_t(i)].campo, colunas[size_t(i)], yy + 0.2, reinicio, false);
    };
    Group &linha = r->addGroup(u"Linha"_s);
    linha.setBreakField(u"SEQUENCIAL_LINHA"_s);
    Band &hl = linha.header();
    hl.setHeight(6);
    rotulo(hl, u"lblLinha"_s, u"Linha"_s, 0, 0.6, 14, 4.4, arial(10));
    campo(hl, u"dbDescricaoLinha"_s, u"DESCRICAO_LINHA"_s, 15, 0.6, 120, 4.4, arial(10, true));
    regua(hl, u"linLinha"_s, 0, 5.2, w);
    Band &fl = linha.footer();
    fl.setHeight(kLinha + 1.2);
    regua(fl, u"linRodapeLinha"_s, xBloco, 0, 52);
    somas(fl, u"totLinha"_s, &linha, 0.2);

    Group &produto = r->addGroup(u"Produto"_s);
    produto.setBreakField(u"SEQUENCIAL_PRODUTO"_s);
    // The product group prints no heading, since code and description are columns of the row. It
    // is there for its footer with the subtotals.
    produto.header().setHeight(0);
    Band &fp = produto.footer();
    fp.setHeight(kLinha + 1.2);
    regua(fp, u"linRodapeProduto"_s, xBloco, 0, 52);
    somas(fp, u"totProduto"_s, &produto, 0.2);

    Band &det = r->detail();
    det.setStretch(true);
    det.setHeight(kLinha);
    caixa(det, u"detAmarelo"_s, xBloco, 0, 52, kLinha, kAmarelo);
    auto campos = linhaDetalhe(det, colunas, 6);
    // Starts at the boxes and runs to the end of the list, so the average is blanked at zero along
    // with the three quantities.
    for (size_t i = 4; i < campos.size(); ++i)
        campos[i]->setBlankWhenZero(true);
    // Long descriptions and supplier names wrap within the row.
    campos[1]->setWordWrap(true);
    campos[3]->setWordWrap(true);
    auto *lista = listaEtiquetas(det, u"srEtiquetas"_s, u"Etiquetas"_s, etiquetas, kLinha + 0.4, w, true);
    if (enderecadas)
        listaEtiquetas(det, u"srEnderecadas"_s, u"Endereçadas"_s, enderecadas, kLinha + 0.4 + 3 * 3.2 + 0.4, w, true)
            ->setShiftRelativeTo(lista);

    Band &s = r->summary();
    s.setHeight(kLinha + 2);
    regua(s, u"linResumo1"_s, 0, 0, w);
    // The same three sums with no restart, giving the totals of the report.
    somas(s, u"totGeral"_s, nullptr, 0.4);
    regua(s, u"linResumo2"_s, 0, kLinha + 1.2, w);
    montaRodape(*r, frame, w);
    return r;
}

// The frame of both chamber-and-address layouts: Letter paper, a fixed title, the
// address row, the company and user as labels.
Shape *molduraEndereco(Report &r, const QString &titulo, double w)
{
    // Turns on the address form of the frame and overrides the title. The caption can be set only
    // after montaMoldura has created lblTitulo. The footer is built here as well, so the two
    // callers do not add one; they use the returned box to hang their captions on.
    LayoutBloco frame;
    frame.nome = r.name();
    frame.filtroEndereco = true;
    Shape *cinza = montaMoldura(r, frame, w);
    r.find<Label>(u"lblTitulo"_s)->setCaption(titulo);
    montaRodape(r, frame, w);
    return cinza;
}

// A grey band with a caption and a bold field, the header of a chamber or product group.
DataField *faixaCinza(Band &b, const QString &nome, const QString &legenda, const QString &dado, double w)
{
    // A long name wraps and the grey band grows with it.
    caixa(b, u"shp"_s + nome, 0, 0.4, w, 5, kCinza)->setParentHeight(true);
    // Caption and field lie over the box. The field starts at 20 and is w - 21 wide, which leaves
    // 1 free at the right edge of the band.
    rotulo(b, u"lbl"_s + nome, legenda, 1, 0.6, 18, 4.4, arial(10, true));
    auto *f = campo(b, u"db"_s + nome, dado, 20, 0.6, w - 21, 4.4, arial(10, true));
    f->setWordWrap(true);
    // Stretching the band is what makes the wrapping useful: the field grows the band, and the box
    // follows the band's height. The field is returned so that a group can break on its text or a
    // rule can be tied to it.
    b.setStretch(true);
    b.setHeight(5.8);
    return f;
}

std::unique_ptr<Report> camaraEnderecoSintetico(Pipeline *principal)
{
    auto r = novoLayout(u"ppR_CamaraEnderecoSintetico"_s, Paper::Letter, principal);
    const double w = r->pageSetup().printableRect().width();
    Shape *cinza = molduraEndereco(*r, u"Estoque Físico por Câmara e Endereço (Sintético)"_s, w);
    // The balance block holds four columns, 12 + 14 + 24 + 16 = 66, the average included. The
    // description fills what is left, ending 1 before the block.
    const double xBloco = w - 66;
    const std::vector<Coluna> colunas = {
        {u"Produto"_s, u"CODIGO_PRODUTO"_s, 0, 14, QString()},
        {u"Descrição"_s, u"DESCRICAO_PRODUTO"_s, 16, xBloco - 17, QString(), Qt::AlignLeft},
        {u"Cx"_s, u"CAIXAS"_s, xBloco, 12, kContagem},
        {u"Pçs"_s, u"QUANTIDADE"_s, xBloco + 12, 14, kContagem},
        {u"Kg"_s, u"PESO"_s, xBloco + 26, 24, kPeso},
        {u"Média"_s, u"MEDIA"_s, xBloco + 50, 16, u"#,0.00;-#,0.00"_s},
    };
    Band &h = r->pageHeader();
    const double y = cinza->top() + 6.4;
    regua(h, u"linFiltro"_s, 0, y - 0.8, w)->setShiftRelativeTo(cinza);
    rotulo(h, u"lblSaldo"_s, u"SALDO ESTOQUE"_s, xBloco, y, 66, 3.6, arial(8, true), Qt::AlignHCenter)
        ->setShiftRelativeTo(cinza);
    legendas(h, cinza, colunas, y + 4, arial(8));
    regua(h, u"linLegendas"_s, 0, y + 7.8, w)->setShiftRelativeTo(cinza);
    h.setHeight(y + 8.8);

    Group &camara = r->addGroup(u"Camara"_s);
    // The header field has to exist before the group can break on it, so the band is built inside
    // this call.
    camara.setBreakOnText(faixaCinza(camara.header(), u"Camara"_s, u"Câmara:"_s, u"DESCRICAO_CAMARA"_s, w));
    // The chamber's and the report's totals are columns of the rows, not sums of the layout.
    auto totais = [&](Band &b, const QString &prefixo, const QString &legenda, const QStringList &campos) {
        // Sets the band's height itself, so a caller wanting another height must set it after this
        // step.
        b.setHeight(kLinha + 1.4);
        regua(b, u"lin"_s + prefixo, xBloco, 0, 66);
        rotulo(b, u"lbl"_s + prefixo, legenda, xBloco - 30, 0.4, 29, kLinha, arial(7, true), Qt::AlignRight);
        for (int i = 0; i < 4; ++i) {
            // The names are given in the order boxes, pieces, kilograms, average, and the first
            // two columns are skipped. For example, TOTAL_PESO_CAMARA is at 2 and lands on
            // colunas[4], under "Kg". A list passed here needs four names in that order.
            const Coluna &c = colunas[size_t(i + 2)];
            campo(b, u"db"_s + campos[i], campos[i], c.x, 0.4, c.largura, kLinha, arial(7, true), Qt::AlignRight,
                  c.formato)
                ->setBlankWhenZero(true);
        }
    };
    totais(camara.footer(), u"TotalCamara"_s, u"Total Câmara:"_s,
           {u"TOTAL_CAIXA_CAMARA"_s, u"TOTAL_QUANTIDADE_CAMARA"_s, u"TOTAL_PESO_CAMARA"_s, u"TOTAL_MEDIA_CAMARA"_s});

    Band &det = r->detail();
    det.setHeight(kLinha);
    det.setStretch(true);
    auto campos = linhaDetalhe(det, colunas, 7);
    // From index 2 on are the four quantities; the product code and description before them are
    // left alone.
    for (size_t i = 2; i < campos.size(); ++i)
        campos[i]->setBlankWhenZero(true);
    campos[1]->setWordWrap(true);

    Band &s = r->summary();
    totais(s, u"TotalGeral"_s, u"TOTAL:"_s,
           {u"TOTAL_GERAL_CAIXA"_s, u"TOTAL_GERAL_QUANTIDADE"_s, u"TOTAL_GERAL_PESO"_s, u"TOTAL_GERAL_MEDIA"_s});
    regua(s, u"linResumo2"_s, 0, kLinha + 1.0, w);
    // Replaces the 4.8 that totais gave this band with 5.4, leaving 1 below the closing rule at
    // 4.4. Moved before totais, it would be overwritten.
    s.setHeight(kLinha + 2);
    return r;
}

std::unique_ptr<Report> camaraEnderecoAnalitico(Pipeline *principal)
{
    auto r = novoLayout(u"ppR_CamaraEnderecoAnalitico"_s, Paper::Letter, principal);
    const double w = r->pageSetup().printableRect().width();
    Shape *cinza = molduraEndereco(*r, u"Estoque Físico por Câmara e Endereço (Analítico)"_s, w);
    // These positions are fixed, not derived from the page width: the last column ends at 172 + 26
    // = 198. Indexes 4 to 6 feed the totals.
    const std::vector<Coluna> colunas = {
        {u"Endereço"_s, u"DESCRICAO_ENDERECO"_s, 0, 60, QString(), Qt::AlignLeft},
        {u"Pallet"_s, u"DESCRICAO_PALLET"_s, 62, 20, QString()},
        {u"Data Produção"_s, u"DATA_PRODUCAO"_s, 86, 22, kData},
        {u"Data Validade"_s, u"DATA_VALIDADE"_s, 110, 22, kData},
        {u"Etiqueta"_s, u"NUMERO_CAIXA"_s, 134, 20, QString()},
        {u"Pçs"_s, u"QUANTIDADE"_s, 156, 14, kContagem},
        {u"Peso"_s, u"PESO"_s, 172, 26, kPeso},
    };
    Band &h = r->pageHeader();
    const double y = cinza->top() + 6.4;
    regua(h, u"linFiltro"_s, 0, y - 0.8, w)->setShiftRelativeTo(cinza);
    legendas(h, cinza, colunas, y, arial(8));
    regua(h, u"linLegendas"_s, 0, y + 3.8, w)->setShiftRelativeTo(cinza);
    h.setHeight(y + 4.8);

    // The tag count and the sums under "Etiqueta", "Pçs" and "Peso", zero printed.
    auto totais = [&](Band &b, const QString &prefixo, Group *reinicio, double yy) {
        // Counts rows through the tag number, a column with no format of its own. The count format
        // therefore has to be set after soma, which has just applied the column's empty one.
        soma(b, prefixo + u"Etiquetas"_s, colunas[4], yy, reinicio, true, TotalKind::Count)
            ->setDisplayFormat(kContagem);
        soma(b, prefixo + u"Pecas"_s, colunas[5], yy, reinicio, true);
        soma(b, prefixo + u"Peso"_s, colunas[6], yy, reinicio, true);
    };

    Group &camara = r->addGroup(u"Camara"_s);
    DataField *descricaoCamara = faixaCinza(camara.header(), u"Camara"_s, u"Câmara:"_s, u"DESCRICAO_CAMARA"_s, w);
    camara.setBreakOnText(descricaoCamara);
    regua(camara.header(), u"linCamara"_s, 0, 5.4, w)->setShiftRelativeTo(descricaoCamara);
    // Raises the 5.8 set by faixaCinza to make room for the rule at 5.4, so it must come after
    // that call.
    camara.header().setHeight(6.2);
    Band &fc = camara.footer();
    fc.setHeight(kLinha + 1.4);
    // Ends at 132, just before the count at 134.
    rotulo(fc, u"lblTotalCamara"_s, u"Total Câmara:"_s, 100, 0.4, 32, kLinha, arial(7, true), Qt::AlignRight);
    totais(fc, u"totCamara"_s, &camara, 0.4);

    Group &produto = r->addGroup(u"Produto"_s);
    // The product breaks on its code, not on the printed text as the chamber does, so the field
    // returned by faixaCinza is not needed.
    produto.setBreakField(u"CODIGO_PRODUTO"_s);
    faixaCinza(produto.header(), u"Produto"_s, u"Produto:"_s, u"DESCRICAO_CODIGO_PRODUTO"_s, w);
    Band &fp = produto.footer();
    fp.setHeight(kLinha + 1.2);
    regua(fp, u"linTotalProduto"_s, 134, 0, w - 134);
    totais(fp, u"totProduto"_s, &produto, 0.4);

    // The address and pallet groups print nothing and sum nothing; their footers just leave a gap.
    // A new pallet adds 0.5, and a new address closes the pallet inside it too, giving 0.5 + 0.3 =
    // 0.8.
    Group &endereco = r->addGroup(u"Endereco"_s);
    endereco.setBreakField(u"DESCRICAO_ENDERECO"_s);
    endereco.header().setHeight(0);
    endereco.footer().setHeight(0.3);
    Group &pallet = r->addGroup(u"Pallet"_s);
    pallet.setBreakField(u"DESCRICAO_PALLET"_s);
    pallet.header().setHeight(0);
    pallet.footer().setHeight(0.5);

    Band &det = r->detail();
    det.setHeight(kLinha);
    det.setStretch(true);
    auto campos = linhaDetalhe(det, colunas, 7);
    campos[0]->setWordWrap(true);
    // Address and pallet print when they change within the product, and atop each page.
    for (DataField *f : {campos[0], campos[1]}) {
        f->setSuppressRepeatedValues(true);
        // Restarts the suppression with each product. Otherwise a product stored at the same
        // address as the one before it would begin with a blank address.
        f->setSuppressionGroup(&produto);
    }
    campos[1]->setBlankWhenZero(true);
    // Zeros are blanked in the rows, while the totals of this layout are made with zero true and
    // do print 0.
    campos[5]->setBlankWhenZero(true);
    // A tag without weight prints no "0,000", as zero quantities do elsewhere.
    campos[6]->setBlankWhenZero(true);

    Band &s = r->summary();
    s.setHeight(kLinha + 2);
    regua(s, u"linResumo1"_s, 0, 0, w);
    rotulo(s, u"lblTotalGeral"_s, u"TOTAL:"_s, 100, 0.6, 32, kLinha, arial(7, true), Qt::AlignRight);
    // No restart group, so the count and both sums cover all chambers.
    totais(s, u"totGeral"_s, nullptr, 0.6);
    regua(s, u"linResumo2"_s, 0, kLinha + 1.2, w);
    return r;
}

} // namespace

std::unique_ptr<Report> montaLayoutLoteSeparacao(Pipeline *principal, Pipeline *etiquetas, Pipeline *enderecadas)
{
    return loteSeparacao(principal, etiquetas, enderecadas);
}

std::unique_ptr<Report> montaLayoutDataFornecedor(Pipeline *principal, Pipeline *etiquetas, Pipeline *enderecadas)
{
    return dataFornecedor(principal, etiquetas, enderecadas);
}

// The two unnamed pipelines are accepted to keep the signature equal to that of the other layouts;
// they are ignored, as this form has no tag lists.
std::unique_ptr<Report> montaLayoutCamaraEnderecoSintetico(Pipeline *principal, Pipeline *, Pipeline *)
{
    return camaraEnderecoSintetico(principal);
}

// Tags are the detail rows here, read from the main pipeline, so the two list pipelines are
// ignored as well.
std::unique_ptr<Report> montaLayoutCamaraEnderecoAnalitico(Pipeline *principal, Pipeline *, Pipeline *)
{
    return camaraEnderecoAnalitico(principal);
}

} // namespace est03::estoque
