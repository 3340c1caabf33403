// The demo plant's registers: companies, warehouses, chambers and their addresses, the
// catalogue, products, customers, contracts and the slaughter and production days the
// labels come from.

#include "plantdb/DemoPlantParts.h"

#include "platform/datetime/DateFormat.h"
#include "platform/datetime/DayCount.h"

namespace plantdb::demo {

using namespace detail;

namespace {

// A small Windows bitmap in the company's colours: the logo the printed headers load.

QByteArray logoBitmap(quint32 rgb1, quint32 rgb2)
{
    // Bitmap rows must fill a multiple of 4 bytes. Here 120 pixels of 3 bytes make 360, so no
    // padding is written; a width that is not itself a multiple of 4 would need some.
    const int w = 120, h = 40, rowBytes = w * 3;
    QByteArray bmp;
    // Bitmap headers are little-endian, so bytes go out from the lowest upwards whatever the
    // host's own order: 54 becomes 36 00 00 00 in hex.
    auto le32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            bmp.append(char((v >> (8 * i)) & 0xFF));
    };
    auto le16 = [&](quint16 v) {
        bmp.append(char(v & 0xFF));
        bmp.append(char(v >> 8));
    };
    bmp.append("BM");
    // Size of the whole file: 14 bytes of file header, 40 of info header and 360 * 40 of pixels,
    // 14454 together.
    le32(54 + rowBytes * h);
    le32(0);
    // The pixels start straight after both headers, because a 24-bit image needs no colour table.
    le32(54);
    le32(40);
    le32(w);
    // A positive height means that rows are stored from the bottom up, so y = 0 in the loop below
    // is the lowest line of the picture.
    le32(h);
    le16(1);
    le16(24);
    le32(0);
    le32(rowBytes * h);
    // Resolution in pixels per metre, across and down; 2835 is about 72 to the inch.
    le32(2835);
    le32(2835);
    le32(0);
    le32(0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Draws a chequerboard of 10-pixel squares. At x = 0, y = 0 the sum is 0 and gives
            // rgb2; at x = 10, y = 0 it is 1 and gives rgb1.
            const quint32 c = ((x / 10 + y / 10) % 2) ? rgb1 : rgb2;
            // Pixels are stored as blue, green, red, which is the colour value from its low byte
            // up: 0x8B0000 is written as 00 00 8B.
            bmp.append(char(c & 0xFF));
            bmp.append(char((c >> 8) & 0xFF));
            bmp.append(char((c >> 16) & 0xFF));
        }
    return bmp;
}

} // namespace

Inserter::Inserter(sqlite3 *db, const QString &table, int columns)
    : m_db(db)
{
    // Builds numbered parameters, so three columns give "VALUES (?1,?2,?3)". The statement names
    // no columns, so the count must equal the table's and values must come in the table's own
    // column order.
    QStringList marks;
    for (int i = 1; i <= columns; ++i)
        marks << u'?' + QString::number(i);
    m_stmt = prepare(db, QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, marks.join(u',')));
}

void Inserter::done()
{
    // Runs the insert with the values bound so far; until this call a row built with << is not in
    // the table.
    step(m_db, m_stmt.get());
    sqlite3_reset(m_stmt.get());
    // A reset keeps the old bindings, so they are cleared as well; otherwise a row that binds too
    // few values would silently repeat those of the row before.
    sqlite3_clear_bindings(m_stmt.get());
    m_index = 0;
}

// Companies, users and error messages.
void addCompanies(sqlite3 *db)
{
    Inserter empresa(db, QStringLiteral("KELDA_FIS__EMPRESA"), 7);
    empresa.row({1, str("Frigorífico Ação Ltda"), str("Frigoação"), str("12.345.678/0001-90"),
                 str("Araguaína"), str("TO"), logoBitmap(0x8B0000, 0xF5DEB3)});
    empresa.row({2, str("Frigorífico São João S.A."), str("São João Carnes"), str("23.456.789/0001-01"),
                 str("Barretos"), str("SP"), logoBitmap(0x003366, 0xCCE5FF)});
    // This company has neither a third value nor a logo, so readers of the table meet nulls in
    // both places.
    empresa.row({3, str("Carnes Boa Vista Ltda"), null, str("34.567.890/0001-12"), str("Cáceres"),
                 str("MT"), null});
    Inserter usuario(db, QStringLiteral("KELDA__USUARIO_EMPRESA"), 2);
    // KELDA is linked to the three companies and OPERADOR to company 1 alone, which gives one user
    // with a choice of company and one without.
    for (int c = 1; c <= 3; ++c)
        usuario.row({str("KELDA"), c});
    usuario.row({str("OPERADOR"), 1});
    // Several errors are listed twice, under the Oracle code and under SQLite's own wording, with
    // the same text for the user. A changed text should be changed in both rows, as with ORA-00001
    // and "UNIQUE constraint failed".
    Inserter mensagem(db, QStringLiteral("KELDA__MENSAGEM_ERRO"), 3);
    mensagem.row({1, str("ORA-00001"), str("Registro já cadastrado. Verifique os dados informados.")});
    mensagem.row({2, str("UNIQUE constraint failed"), str("Registro já cadastrado. Verifique os dados informados.")});
    mensagem.row({3, str("ORA-01722"), str("Valor numérico inválido.")});
    mensagem.row({4, str("ORA-02292"), str("Registro possui dependentes e não pode ser excluído.")});
    mensagem.row({5, str("FOREIGN KEY constraint failed"), str("Registro possui dependentes e não pode ser excluído.")});
    mensagem.row({6, str("ORA-01400"), str("Campo obrigatório não informado.")});
    mensagem.row({7, str("NOT NULL constraint failed"), str("Campo obrigatório não informado.")});
    mensagem.row({8, str("ORA-00054"), str("Registro em uso por outro usuário. Tente novamente.")});
    mensagem.row({9, str("database is locked"), str("Registro em uso por outro usuário. Tente novamente.")});
    mensagem.row({10, str("ORA-01843"), str("Data inválida.")});
}

// Warehouses (98 is referenced by a few labels but was never registered).
void addWarehouses(sqlite3 *db, Plant &plant)
{
    // Later steps reach a company as companies[company - 1], so the ids must stay 1, 2, 3 in this
    // order. The warehouse lists have to agree with the rows inserted below: 1 and 2 belong to
    // company 1, 3 to company 2, 4 to company 3. The assignment replaces the whole vector, so it
    // must come before addContracts fills in contracts.
    plant.companies = {{1, {1, 2}, {}, {337, 1234}}, {2, {3}, {}, {2020}}, {3, {4}, {}, {4567}}};
    Inserter almox(db, QStringLiteral("KELDA_MAT__ALMOXARIFADO"), 4);
    almox.row({1, 1, str("Almoxarifado Central"), str("S")});
    almox.row({2, 1, str("Expedição"), str("S")});
    almox.row({3, 2, str("Câmaras Frias São João"), str("S")});
    almox.row({4, 3, str("Depósito Boa Vista"), str("S")});
    Inserter parVen(db, QStringLiteral("KELDA_VEN__PARAMETROS"), 2);
    parVen.row({1, 1});
    parVen.row({2, 3});
    parVen.row({3, null});
    // Company 3 gets no row here, while company 2 has a row with a null and company 3 a null in
    // the table above. Queries thus meet both a missing row and an empty setting.
    Inserter parPcp(db, QStringLiteral("KELDA_PCP__PARAMETROS"), 3);
    parPcp.row({1, 1, str("##.####.####-###")});
    parPcp.row({2, 0, null});
}

// Chambers: with and without address structure, one not available for sale.
void addChambers(sqlite3 *db, Plant &plant)
{
    // The fourth number is the warehouse and must be one that addWarehouses registers. Of the two
    // flags the first marks a structured chamber (1, 2 and 5), the second one that is not for sale
    // (4). The address lists start empty and are filled in the loop below.
    plant.chambers = {
        {1, 1, 101, 1, "Resfriados", true, false, {}},
        {2, 2, 102, 1, "Congelados", true, false, {}},
        {3, 3, 103, 1, "Túnel de Congelamento", false, false, {}},
        {4, 4, 104, 2, "Expedição", false, true, {}},
        {5, 5, 201, 3, "Câmara Fria 1", true, false, {}},
        {6, 6, 202, 3, "Estocagem Congelados", false, false, {}},
        {7, 7, 301, 4, "Câmara Única", false, false, {}},
    };
    Inserter camara(db, QStringLiteral("KELDA_MAT__CAMARA"), 16);
    Inserter endereco(db, QStringLiteral("KELDA_MAT__ENDERECO_ALMOXARIFADO"), 6);
    qint64 addressId = 0;
    // Taken by reference, because the new address ids are stored in the plant's own chamber and
    // not in a copy.
    for (Chamber &c : plant.chambers) {
        // Addresses read "R01C02N03A04": street, column, level and apartment at fixed positions.
        const QVariant p = c.structured ? QVariant() : QVariant();
        // Eight values are bound here and eight more in either branch below, which makes the 16
        // that the Inserter was created for. A column added to one branch has to be added to the
        // other.
        camara << c.id << c.code << c.number << str(c.description) << c.warehouse << (c.notForSale ? 1 : 0)
               << p << p;
        // Pairs of start and length, counted from 1: in "R01C02N03A04" the street is the 2
        // characters from position 2, the column from 5, the level from 8 and the apartment from
        // 11. They must follow the format string used for the address text below.
        if (c.structured)
            camara << 2 << 2 << 5 << 2 << 8 << 2 << 11 << 2;
        else
            camara << null << null << null << null << null << null << null << null;
        camara.done();
        if (c.structured) {
            // 3 streets, 4 columns, 3 levels and 2 apartments make 72 addresses in a structured
            // chamber.
            for (int r = 1; r <= 3; ++r)
                for (int col = 1; col <= 4; ++col)
                    for (int n = 1; n <= 3; ++n)
                        for (int a = 1; a <= 2; ++a) {
                            // The id runs on across chambers and never restarts: chamber 1 takes 1
                            // to 72, chamber 2 takes 73 to 144, and the boxes of chamber 3 go on
                            // from 145.
                            ++addressId;
                            // Padding to two digits keeps the parts at the positions stored with
                            // the chamber. Street 1, column 2, level 3, apartment 1 gives
                            // "R01C02N03A01", which is address 11 of chamber 1.
                            const QString desc = QStringLiteral("R%1C%2N%3A%4")
                                                     .arg(r, 2, 10, QLatin1Char('0'))
                                                     .arg(col, 2, 10, QLatin1Char('0'))
                                                     .arg(n, 2, 10, QLatin1Char('0'))
                                                     .arg(a, 2, 10, QLatin1Char('0'));
                            // The number joins the chamber code and the running id: address 11 in
                            // chamber 1 is 1011, address 151 in chamber 5 is 5151. Ids divisible
                            // by 37, such as 37 and 74, get "N" so that both flag values occur.
                            endereco.row({addressId, c.id, c.warehouse, 1000 * c.code + addressId % 1000, desc,
                                          str(addressId % 37 == 0 ? "N" : "S")});
                            c.addresses.push_back(addressId);
                        }
        } else if (c.id == 3 || c.id == 6) {
            // Chambers 3 and 6 have addresses whose text follows no fixed positions, such as "Box
            // 01 - Túnel de Congelamento". Chambers 4 and 7 match neither branch and keep an empty
            // address list.
            for (int b = 1; b <= 6; ++b) {
                ++addressId;
                // Unlike the structured addresses, the number counts from 1 within the chamber:
                // 3001 to 3006 for chamber 3, although the ids there are 145 to 150.
                endereco.row({addressId, c.id, c.warehouse, 1000 * c.code + b,
                              QStringLiteral("Box %1 - %2").arg(b, 2, 10, QLatin1Char('0')).arg(
                                  QString::fromUtf8(c.description)),
                              str("S")});
                c.addresses.push_back(addressId);
            }
        }
    }
}

// Movement species, families and groups of materials, product lines, conservation types.
void addCatalogue(sqlite3 *db)
{
    Inserter especie(db, QStringLiteral("KELDA_MAT__ESPECIE"), 2);
    especie.row({str("PRD"), str("Produção")});
    especie.row({str("REC"), str("Recepção de Produto")});
    especie.row({str("DEV"), str("Devolução de Cliente")});
    especie.row({str("TRF"), str("Transferência entre Filiais")});
    especie.row({str("RPC"), str("Reprocesso")});

    Inserter familia(db, QStringLiteral("KELDA_MAT__FAMILIA"), 2);
    familia.row({1, str("Bovinos")});
    familia.row({2, str("Suínos")});
    familia.row({3, str("Miúdos e Subprodutos")});
    // The second value is the family. Each product in addProducts names both a family and a group,
    // and the two must agree with this table, as family 1 with groups 11, 12 and 13.
    Inserter grupo(db, QStringLiteral("KELDA_MAT__GRUPO"), 3);
    grupo.row({11, 1, str("Cortes do Dianteiro")});
    grupo.row({12, 1, str("Cortes do Traseiro")});
    grupo.row({13, 1, str("Carcaças e Quartos")});
    grupo.row({21, 2, str("Cortes Suínos")});
    grupo.row({31, 3, str("Miúdos")});
    grupo.row({32, 3, str("Subprodutos")});

    // Products refer to a line by the first value, 1 to 6, and not by the second, 10 to 60.
    Inserter linha(db, QStringLiteral("KELDA_VEN__LINHA"), 3);
    linha.row({1, 10, str("Cortes Bovinos Resfriados")});
    linha.row({2, 20, str("Cortes Bovinos Congelados")});
    linha.row({3, 30, str("Miúdos Bovinos")});
    linha.row({4, 40, str("Subprodutos")});
    linha.row({5, 50, str("Carcaças e Quartos")});
    linha.row({6, 60, str("Suínos")});
    // The ids 1 to 3 are what a product gives as its conservation, right after its line.
    Inserter conservacao(db, QStringLiteral("KELDA_VEN__TIPO_CONSERVACAO"), 2);
    conservacao.row({1, str("Resfriado")});
    conservacao.row({2, str("Congelado")});
    conservacao.row({3, str("Salgado")});
}

// Products with their materials, and the product mixes.
void addProducts(sqlite3 *db, Plant &plant)
{
    // The sequence numbers run from 1 without gaps, and mixes and PCP items refer to products by
    // them. Codes are text of differing length, from "95" to "60040", so they sort differently as
    // text and as numbers. The two empty members at the end of a row are filled in the loop below.
    plant.products = {
        {1, "1001", "Picanha Bovina Resfriada", 1, 1, "CSO", 'E', 1, 12, 30, 18.0, 8, {}, {}},
        {2, "1002", "Alcatra sem Maminha Resfriada", 1, 1, "CSO", 'E', 1, 12, 30, 22.0, 6, {}, {}},
        {3, "1003", "Contra-filé Resfriado", 1, 1, "CSO", 'E', 1, 12, 30, 24.0, 6, {}, {}},
        {4, "1004", "Fraldinha Resfriada", 1, 1, "CSO", 'E', 1, 12, 30, 15.0, 10, {}, {}},
        {5, "1005", "Maminha Resfriada", 1, 1, "CSO", 'E', 1, 12, 30, 16.0, 10, {}, {}},
        {6, "1006", "Patinho Resfriado", 1, 1, "CSO", 'E', 1, 12, 30, 20.0, 5, {}, {}},
        {7, "1010", "Acém Resfriado", 1, 1, "CSO", 'E', 1, 11, 30, 25.0, 4, {}, {}},
        {8, "1011", "Músculo Dianteiro Resfriado", 1, 1, "CSO", 'E', 1, 11, 30, 20.0, 6, {}, {}},
        {9, "1020", "Costela Bovina com Osso", 1, 1, "CCO", 'E', 1, 11, 25, 26.0, 3, {}, {}},
        {10, "1021", "T-Bone Resfriado", 1, 1, "CCO", 'E', 1, 12, 25, 14.0, 12, {}, {}},
        {11, "2001", "Picanha Bovina Congelada", 2, 2, "CSO", 'E', 1, 12, 540, 18.0, 8, {}, {}},
        {12, "2002", "Contra-filé Congelado", 2, 2, "CSO", 'E', 1, 12, 540, 24.0, 6, {}, {}},
        {13, "2003", "Coxão Mole Congelado", 2, 2, "CSO", 'E', 1, 12, 540, 25.0, 3, {}, {}},
        {14, "2004", "Acém Congelado", 2, 2, "CSO", 'E', 1, 11, 540, 25.0, 4, {}, {}},
        {15, "2005", "Cupim Congelado", 2, 2, "CSO", 'E', 1, 11, 540, 18.0, 5, {}, {}},
        {16, "2010", "Costela Janela Congelada", 2, 2, "CCO", 'E', 1, 11, 540, 27.0, 3, {}, {}},
        {17, "301", "Fígado Bovino Congelado", 3, 2, "MIU", 'E', 3, 31, 365, 20.0, 4, {}, {}},
        {18, "302", "Coração Bovino Congelado", 3, 2, "MIU", 'E', 3, 31, 365, 18.0, 8, {}, {}},
        {19, "303", "Língua Bovina Resfriada", 3, 1, "MIU", 'E', 3, 31, 20, 12.0, 8, {}, {}},
        {20, "304", "Rabo Bovino Congelado", 3, 2, "MIU", 'E', 3, 31, 365, 15.0, 10, {}, {}},
        {21, "305", "Bucho Bovino Salgado", 3, 3, "MIU", 'E', 3, 31, 180, 25.0, 6, {}, {}},
        {22, "95", "Sebo Bovino", 4, 1, "SUB", 'E', 3, 32, 90, 30.0, 0, {}, {}},
        {23, "96", "Osso Bovino Serrado", 4, 2, "SUB", 'E', 3, 32, 180, 28.0, 0, {}, {}},
        {24, "97", "Couro Bovino Salgado", 4, 3, "SUB", 'E', 3, 32, 120, 35.0, 1, {}, {}},
        {25, "5001", "Traseiro Bovino Especial", 5, 1, "CCO", 'G', 1, 13, 15, 85.0, 1, {}, {}},
        {26, "5002", "Dianteiro Bovino com 5 Costelas", 5, 1, "CCO", 'G', 1, 13, 15, 75.0, 1, {}, {}},
        {27, "5003", "Ponta de Agulha Bovina", 5, 1, "CCO", 'G', 1, 13, 15, 35.0, 1, {}, {}},
        {28, "5004", "Meia Carcaça Bovina", 5, 1, "CCO", 'G', 1, 13, 15, 130.0, 1, {}, {}},
        {29, "6001", "Pernil Suíno Congelado", 6, 2, "CSO", 'E', 2, 21, 365, 20.0, 3, {}, {}},
        {30, "6002", "Lombo Suíno Resfriado", 6, 1, "CSO", 'E', 2, 21, 25, 15.0, 6, {}, {}},
        {31, "6003", "Costelinha Suína Congelada", 6, 2, "CCO", 'E', 2, 21, 365, 18.0, 8, {}, {}},
        {32, "60040", "Barriga Suína Salgada", 6, 3, "CSO", 'E', 2, 21, 120, 16.0, 4, {}, {}},
    };
    Inserter produto(db, QStringLiteral("KELDA_VEN__PRODUTO"), 10);
    Inserter material(db, QStringLiteral("KELDA_MAT__MATERIAL"), 4);
    // By reference, since the loop also completes the UTF-8 code and description inside the
    // plant's product list.
    for (Product &p : plant.products) {
        p.codeUtf8 = QByteArray(p.code);
        p.descUtf8 = QByteArray(p.description);
        // Long names: every seventh product carries a description of a plant's longest kind.
        if (plant.longNames && p.seq % 7 == 1)
            p.descUtf8 += QByteArrayLiteral(" Embalada a Vácuo Tipo Exportação Premium Selecionada Lote Especial");
        // Read back from descUtf8 after the possible lengthening, so that the tables and the
        // in-memory product hold the same name. Products 1, 8, 15, 22 and 29 are the ones that can
        // be lengthened.
        const QVariant descricao = QString::fromUtf8(p.descUtf8);
        // Material ids are the sequence number plus 7000, so product 1 has material 7001. The
        // offset keeps the two kinds of id apart, and a query that mixes them up finds nothing.
        const qint64 mat = 7000 + p.seq;
        material.row({mat, p.family, p.group, descricao});
        // The type letter is wrapped as a one-character string, because a plain char would convert
        // to a number.
        produto.row({p.seq, str(p.code), descricao, p.line, p.conservation, str(p.klass),
                     QString(QLatin1Char(p.tipo)), mat, p.validityDays, p.weight});
    }
    Inserter mix(db, QStringLiteral("KELDA_VEN__PRODUTO_MIX"), 2);
    mix.row({1, str("Mix Churrasco")});
    mix.row({2, str("Mix Exportação China")});
    mix.row({3, str("Mix Miúdos")});
    Inserter mixItem(db, QStringLiteral("KELDA_VEN__PRODUTO_MIX_ITEM"), 3);
    // Pairs of mix and product sequence number. Product 20 is in mixes 2 and 3, so a join over the
    // mixes can return it twice; many products are in none.
    const std::vector<std::pair<int, int>> mixItems{{1, 1}, {1, 4}, {1, 5}, {1, 10}, {1, 15}, {2, 11},
                                                    {2, 12}, {2, 16}, {2, 20}, {3, 17}, {3, 18}, {3, 19},
                                                    {3, 20}, {3, 21}};
    for (size_t i = 0; i < mixItems.size(); ++i)
        mixItem.row({qint64(i + 1), mixItems[i].first, mixItems[i].second});
}

// Entities: suppliers, customers; slaughter destinations.
void addEntities(sqlite3 *db, const Plant &plant)
{
    // The array holds pointers that can be replaced, which the long-name branch uses for two
    // entries. The loop below counts to 10 and must change along with the number of names.
    const char *entityNames[] = {"Fazenda Santa Fé",          "Agropecuária Rio Verde Ltda",
                                 "Fazenda Boa Esperança",     "Supermercados Pão de Mel Ltda",
                                 "Açougue e Mercearia São Jorge", "Distribuidora Paraná Carnes Ltda",
                                 "Churrascaria Gaúcha do Sul", "Comercial Importadora Xangai Ltda",
                                 "Frigorífico Parceiro Goiás", "Atacadão Nordeste Alimentos"};
    if (plant.longNames) {
        entityNames[0] = "Agropecuária Fazenda Santa Fé do Vale do Rio Grande Criação e Engorda de Bovinos Ltda";
        entityNames[4] = "Açougue, Mercearia e Distribuidora de Carnes e Frios São Jorge do Norte Paulista Ltda";
    }
    Inserter entidade(db, QStringLiteral("KELDA_VEN__ENTIDADE"), 3);
    // Builds a distinct registration number from the index: entity 1 gets "10.100.200/0001-10",
    // entity 2 "11.101.201/0001-11".
    for (int i = 0; i < 10; ++i)
        entidade.row({i + 1, str(entityNames[i]), QStringLiteral("%1.%2.%3/0001-%4")
                                                      .arg(10 + i).arg(100 + i).arg(200 + i).arg(10 + i)});
    // Entities 4 to 10 become customers 104 to 110; entities 1 to 3 get no customer row. Orders
    // and returns compute a customer as 104 + i % 7, which stays inside this range only while
    // there are seven customers.
    Inserter cliente(db, QStringLiteral("KELDA_FIN__CLIENTE"), 3);
    for (int i = 4; i <= 10; ++i)
        cliente.row({100 + i, i, str(entityNames[i - 1])});

    Inserter destino(db, QStringLiteral("KELDA_PEC__DESTINO_ABATE"), 3);
    destino.row({1, str("Mercado Interno"), str("AAMMDD-SSS")});
    destino.row({2, str("Exportação China"), str("DDMMAAAA/PPPPPP/SS")});
    // A destination without a pattern, next to two whose patterns differ in order, length and
    // separator.
    destino.row({3, str("Halal"), null});
}

// Sales orders; 0 stands for "no contract" on labels that carry it.
void addContracts(sqlite3 *db, Plant &plant)
{
    Inserter ordem(db, QStringLiteral("KELDA_VEN__ORDEM_VENDA"), 7);
    // Order 0 belongs to no company and is not added to a company's contracts, so
    // addProductionDays never draws it for a PCP item.
    ordem.row({0, null, str("SEM CONTRATO"), null, null, 1, null});
    const char *orderNames[] = {"Contrato Exportação China 2024/015 - Cortes Congelados",
                                "Pedido Supermercados Pão de Mel 4471",
                                "Contrato Churrascaria Gaúcha - Fornecimento Mensal",
                                "Pedido Açougue São Jorge 0982",
                                "Contrato Halal Oriente Médio 77",
                                "Pedido Distribuidora Paraná 5530",
                                "Pedido Atacadão Nordeste 1207",
                                "Contrato Exportação Hong Kong 2024/022"};
    if (plant.longNames)
        orderNames[0] = "Contrato Exportação China 2024/015 - Cortes Congelados Desossados Embalados a Vácuo "
                        "com Certificação Sanitária Internacional";
    for (int i = 0; i < 8; ++i) {
        // Orders 1 to 5 go to company 1, orders 6 and 7 to company 2 and order 8 to company 3.
        const int company = i < 5 ? 1 : (i < 7 ? 2 : 3);
        // Order 4 has no reference; the others get one such as "REF-2024-1037/XB" for order 2.
        const QVariant ref = i == 3 ? QVariant()
                                    : QVariant(QStringLiteral("REF-%1-%2/XB").arg(2024).arg(1000 + 37 * i));
        // Dates step forward by a week, from 90 days before today for order 1 to 41 days before
        // for order 8. The customer wraps after seven, so order 8 has customer 104 again.
        ordem.row({i + 1, company, str(orderNames[i]), ref, 104 + (i % 7), (i % 3) + 1,
                   plant.today - 90 + 7 * i});
        // addProductionDays picks the order of a PCP item from this list, so this function has to
        // run before it; with an empty list the items would carry no order.
        plant.companies[size_t(company - 1)].contracts.push_back(i + 1);
    }
}

// Slaughter: lines, qualities (one a single blank), nomenclatures.
void addSlaughterRegister(sqlite3 *db)
{
    Inserter linhaAbate(db, QStringLiteral("KELDA_PEC__LINHA_ABATE"), 2);
    linhaAbate.row({1, str("Linha 1 - Bovinos")});
    linhaAbate.row({2, str("Linha 2 - Bovinos")});
    Inserter qualidade(db, QStringLiteral("KELDA_PEC__QUALIDADE_CARCACA"), 2);
    qualidade.row({1, str("Boi Padrão")});
    qualidade.row({2, str("Novilho Precoce")});
    qualidade.row({3, str("Vaca")});
    // The text is a blank and not null, so a test for null alone does not catch it. Carcasses draw
    // their quality from 1 to 5 and can get this one.
    qualidade.row({4, str(" ")});
    qualidade.row({5, str("Touro")});
    Inserter nomenclatura(db, QStringLiteral("KELDA_PEC__NOMENCLATURA_ABATE"), 4);
    nomenclatura.row({1, 101, str("Traseiro Especial"), 1});
    nomenclatura.row({2, 102, str("Dianteiro com 5 Costelas"), 1});
    nomenclatura.row({3, 103, str("Ponta de Agulha"), 2});
    nomenclatura.row({4, 104, str("Meia Carcaça"), 2});
}

// Per company and production day: cattle purchase, slaughter lot with its carcasses, PCP
// table (items by product) and separation lot.
void addProductionDays(sqlite3 *db, const Plant &plant, Rng &rng)
{
    Inserter compra(db, QStringLiteral("KELDA_PEC__ORDEM_COMPRA_GADO"), 4);
    Inserter loteAbate(db, QStringLiteral("KELDA_PEC__LOTE_ABATE"), 7);
    Inserter pesagem(db, QStringLiteral("KELDA_PEC__CARCACA_PESAGEM"), 4);
    Inserter registro(db, QStringLiteral("KELDA_PEC__REGISTRO_ABATE"), 8);
    Inserter tabela(db, QStringLiteral("KELDA_PCP__TABELA_PCP"), 4);
    Inserter itemTabela(db, QStringLiteral("KELDA_PCP__ITEM_TABELA_PCP"), 6);
    Inserter loteSep(db, QStringLiteral("KELDA_PCP__LOTE_SEPARACAO"), 3);
    // Goes from the oldest day to today, span + 4 days in all, so the running numbers below rise
    // with the date.
    for (int age = plant.span + 3; age >= 0; --age) {
        const double day = plant.today - age;
        for (int company = 1; company <= 3; ++company) {
            // One id serves as the key of the purchase, the slaughter lot, the PCP table and the
            // separation lot, so the four rows of a company's day can be found from one another.
            const qint64 lot = lotId(company, age);
            // The dates keep their natural order: purchase two days before production, slaughter
            // and weighing one day before.
            compra.row({lot, company, 1 + (lot % 3), day - 2});
            // The lot number starts at 1000 times the company plus 1 and rises by one a day:
            // company 2 has 2001 on the oldest day and 2002 on the next.
            loteAbate.row({lot, lot, company, 1000 * company + (plant.span + 3 - age) + 1, day - 1, age % 4 + 1,
                           40 + rng.below(80)});
            for (int r = 0; r < registersPerLot; ++r) {
                // Since r stays below registersPerLot, the ids of two lots cannot collide. The
                // same id keys both the weighing and the slaughter record.
                const qint64 reg = lot * registersPerLot + r;
                const int quality = 1 + rng.below(5);
                // Weights lie between 220.0 and 319.9 in steps of a tenth.
                pesagem.row({reg, quality, 220.0 + rng.below(1000) / 10.0, day - 1});
                // Every draw advances the shared generator, and the second one here happens only
                // when the first does not choose null. Adding, removing or reordering draws
                // therefore changes the data that follows.
                const QVariant nomA = rng.chance(0.1) ? QVariant() : QVariant(1 + rng.below(4));
                const QVariant nomB = rng.chance(0.5) ? QVariant() : QVariant(1 + rng.below(4));
                registro.row({reg, lot, r + 1, reg, 1 + (r % 2), rng.chance(0.3) ? QVariant(2) : QVariant(),
                              nomA, nomB});
            }
            tabela.row({lot, company, day, QStringLiteral("Tabela PCP %1").arg(
                                               est03::datetime::formatDate(est03::datetime::dateFromDayCount(day)))});
            for (const Product &p : plant.products) {
                // Two digits are reserved for the product, so sequence numbers must stay below
                // 100: product 7 in lot 5 is item 507.
                const qint64 item = lot * 100 + p.seq;
                const auto &contracts = plant.companies[size_t(company - 1)].contracts;
                // The empty case is caught first, because there would be nothing to index. Company
                // 3 has a single contract, so its items always carry order 8.
                const QVariant order = contracts.empty() ? QVariant() : QVariant(contracts[size_t(rng.below(int(contracts.size())))]);
                // Products 3, 10, 17, 24 and 31 have no trace code. For the others it joins
                // company, whole day number and the product in six digits: company 1, day 45000,
                // product 7 gives "145000000007".
                const QVariant trace = (p.seq % 7 == 3) ? QVariant()
                                                        : QVariant(QStringLiteral("%1%2%3")
                                                                       .arg(company)
                                                                       .arg(qint64(day))
                                                                       .arg(p.seq, 6, 10, QLatin1Char('0')));
                itemTabela.row({item, lot, p.seq, order, company, trace});
            }
            // The number runs from 1 to 50 and then starts again, and the three companies share it
            // on a given day, so it does not identify a lot by itself.
            loteSep.row({lot, day, (plant.span + 3 - age) % 50 + 1});
        }
    }
}

// Receiving and returns that some labels come from.
void addReceivingAndReturns(sqlite3 *db, const Plant &plant)
{
    Inserter recepcao(db, QStringLiteral("KELDA_VEN__RECEPCAO_PRODUTO"), 5);
    Inserter itemRecepcao(db, QStringLiteral("KELDA_VEN__ITEM_RECEPCAO_PRODUTO"), 3);
    for (int i = 1; i <= 20; ++i) {
        // Every fifth receipt has no entity. For the rest * and % apply from left to right, so the
        // result is 1, 5 or 9: i = 2 gives 2 * 4 % 10 + 1 = 9.
        const QVariant entity = (i % 5 == 0) ? QVariant() : QVariant(1 + (i % 3) * 4 % 10);
        recepcao.row({i, entity, 1 + i % 3, plant.today - i * 3, 50000 + i});
        // Three items per receipt, with ids that leave one digit for k: item 2 of receipt 4 is 42.
        // The index wraps at the end of the product list, and its seq is stored, so receipt 1
        // starts with product 3.
        for (int k = 1; k <= 3; ++k)
            itemRecepcao.row({i * 10 + k, i, plant.products[size_t((i + k) % plant.products.size())].seq});
    }
    Inserter boletim(db, QStringLiteral("KELDA_VEN__BOLETIM_OCORRENCIA_DEV"), 4);
    Inserter boletimItem(db, QStringLiteral("KELDA_VEN__BOLETIM_OCORRENCIA_DEV_ITEM"), 3);
    Inserter itemDevolucao(db, QStringLiteral("KELDA_VEN__ITEM_LOTE_DEVOLUCAO"), 2);
    for (int i = 1; i <= 10; ++i) {
        boletim.row({i, 104 + i % 7, plant.today - i * 4, str(i % 2 ? "Temperatura fora do padrão" : "Embalagem violada")});
        // A report, its single item and the returned item share the number i. The index counts
        // from 0 and seq from 1, so report 1 concerns product 2.
        boletimItem.row({i, i, plant.products[size_t(i % plant.products.size())].seq});
        itemDevolucao.row({i, i});
    }
}

} // namespace plantdb::demo
