-- Stock by chamber: one row per chamber and product; labels in no chamber make the row
-- " Sem Câmara". The chamber is aliased C here. The details are keyed on the row's
-- chamber (its id, or none), and the analytic one lists every label of the row.

-- @@ camara
C

-- @@ colunas_quebra
TM.ID_CAMARA, TM.CODIGO_CAMARA, TM.NUMERO_CAMARA||' '||TM.DESCRICAO_CAMARA DESCRICAO_CAMARA,

-- @@ colunas_ramo
C.CODIGO_CAMARA, C.NUMERO_CAMARA, DECODE(C.DESCRICAO, '', 'Sem Câmara', C.DESCRICAO) DESCRICAO_CAMARA,

-- @@ agrupamento
TM.ID_CAMARA, TM.CODIGO_CAMARA, TM.NUMERO_CAMARA, TM.DESCRICAO_CAMARA, {{agrupamento_produto}}

-- @@ ordem_codigo
TM.CODIGO_CAMARA, TO_NUMBER(TM.CODIGO_PRODUTO)

-- @@ ordem_descricao
TM.DESCRICAO_CAMARA, TM.DESCRICAO_PRODUTO

-- @@ pecas_chave
           /*P_ID_CAMARA(I)*/ AND V.ID_CAMARA = :P_ID_CAMARA /*P_ID_CAMARA(F)*/

-- @@ enderecamento_analitico

-- @@ ordem_chave
ID_CAMARA, SEQUENCIAL_PRODUTO
