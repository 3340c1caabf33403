-- Stock by sales contract: one row per contract and product. Labels of a warehouse
-- missing from the warehouse table still count here (outer join).

-- @@ colunas_quebra
TM.ID_ORDEM_VENDA,
       SUBSTR(ORDEM_VENDA,1,34) ORDEM_VENDA,
       DECODE(TM.ID_ORDEM_VENDA, 0, ' ', TRIM(RPAD(KELDA_PCP.NUMERO_REFERENCIA_CLIENTE(TM.ID_ORDEM_VENDA),10))) ORDEM_VENDA_NUMERO,

-- @@ colunas_ramo
V.ID_ORDEM_VENDA, DECODE(O.ID_ORDEM_VENDA, 0, ' SEM CONTRATO', O.DESCRICAO) ORDEM_VENDA,

-- @@ juncao_quebra
          LEFT JOIN KELDA_VEN.ORDEM_VENDA O ON V.ID_ORDEM_VENDA = O.ID_ORDEM_VENDA

-- @@ juncao_almoxarifado
          LEFT JOIN KELDA_MAT.ALMOXARIFADO A ON V.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO

-- @@ total_pecas
SUM(NVL(QUANTIDADE,0)) QUANTIDADE_PECAS

-- @@ agrupamento
TM.ID_ORDEM_VENDA, TM.ORDEM_VENDA, {{agrupamento_produto}}

-- @@ ordem_codigo
TM.ID_ORDEM_VENDA, TM.ORDEM_VENDA, TO_NUMBER(TM.CODIGO_PRODUTO)

-- @@ ordem_descricao
TM.ORDEM_VENDA, TM.DESCRICAO_PRODUTO

-- @@ ordem_chave
ID_ORDEM_VENDA, SEQUENCIAL_PRODUTO

-- @@ colunas_passeio_quebra
TM.ID_ORDEM_VENDA, TM.ORDEM_VENDA,
