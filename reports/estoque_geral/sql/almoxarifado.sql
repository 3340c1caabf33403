-- Stock by warehouse: one row per warehouse and product; the details are keyed on the
-- row's warehouse.

-- @@ colunas_quebra
TM.CODIGO_ALMOXARIFADO, TM.CODIGO_ALMOXARIFADO||' '||TM.NOME_ALMOXARIFADO DESCRICAO_ALMOXARIFADO,
       TM.NOME_ALMOXARIFADO,

-- @@ colunas_ramo
V.CODIGO_ALMOXARIFADO, A.NOME NOME_ALMOXARIFADO,

-- @@ agrupamento
TM.CODIGO_ALMOXARIFADO, TM.NOME_ALMOXARIFADO, {{agrupamento_produto}}

-- @@ ordem_codigo
TM.CODIGO_ALMOXARIFADO, TO_NUMBER(TM.CODIGO_PRODUTO), TM.DESCRICAO_PRODUTO

-- @@ ordem_descricao
TM.NOME_ALMOXARIFADO, TM.DESCRICAO_PRODUTO

-- @@ ordem_chave
CODIGO_ALMOXARIFADO, SEQUENCIAL_PRODUTO
