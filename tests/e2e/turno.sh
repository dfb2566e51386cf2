#!/usr/bin/env bash
# A shift on a real display: the real program under Xvfb with a window manager (openbox), in
# Brazilian Portuguese, against the test run's server (database "lumetra"), driven only by key presses
# and mouse clicks (xdotool) and watched through window titles and screenshots, as an operator would:
# the manager opens register 1 with 100,00; the cashier rings up a sale (a box among the items, a
# quantity by F12, an item deleted by F4 with the manager's consent), pays it in cash with change and
# prints the receipt, then withdraws 50,00 (F5); the manager closes the register with the counted
# amounts and previews the closing and sales reports. Half-way, the manager turns fiscal notes on: the
# cashier's second sale, paid by Pix, is authorised by a stand-in of the state's service (a program of
# the tests' own on 127.0.0.1) and its DANFE prints with the protocol.
# The database and the bytes in the printer file are checked afterwards.
#   turno.sh PROGRAMA FONTES SEFAZ    (environment: VAREKO_TESTE_* of scripts/test.sh; SEFAZ: the
#                                      stand-in's program)
# Screenshots stay in $VAREKO_E2E_FOTOS when set (else they go with the temporary folder).
set -euo pipefail
prog=$1; fontes=$2; sefaz=$3
. "$(dirname "$0")/comum.sh"
tela_propria 1280x800
banco_demo
instalar

# The state's NFC-e service: the stand-in, in operation, authorising every note. This till's A1
# certificate comes from the stand-in's authority; the store's installer sets it up with the program's
# own options, the secrets read from the standard input.
mkdir -p "$tmp/sefaz"
VAREKO_SEFAZ_SENHA="senha do A1" "$sefaz" "$tmp/sefaz" >"$tmp/sefaz.log" 2>&1 & pids+=($!)
for _ in $(seq 1 150); do [[ -s $tmp/sefaz/porta ]] && break; sleep 0.1; done
[[ -s $tmp/sefaz/porta ]] || falha "o serviço de teste da SEFAZ não começou: $(cat "$tmp/sefaz.log")"
sefaz_url="https://127.0.0.1:$(cat "$tmp/sefaz/porta")"
"$prog" --configurar "Fiscal/Certificado=$tmp/sefaz/cliente.pfx" "Fiscal/CaServico=$tmp/sefaz/ca.pem" >/dev/null
printf '%s\n' "senha do A1" | "$prog" --gravar-segredo-fiscal Fiscal/SenhaCertificado >/dev/null
printf '%s\n' "0123456789ABCDEF0123456789ABCDEF" | "$prog" --gravar-segredo-fiscal Fiscal/Csc >/dev/null
grep -q "senha do A1\|0123456789ABCDEF" "$VAREKO_CONFIG" && falha "segredo fiscal gravado em claro"

# The manager's consent in "Login Gerencial": name, password and reason, then "Confirmar".
autorizar() { # autorizar MOTIVO FOTO
  local id; id=$(janela "^Login Gerencial\$")
  focar "$id"
  digitar gerente; tecla Return
  digitar "$VAREKO_TESTE_SENHA_GERENTE"; tecla Return
  digitar "$1"; foto "$2"
  tecla Return Return # leaving the reason lands on "Confirmar"
  fechou "$id" "Login Gerencial"
}

# --- the shift's figures ---------------------------------------------------------------------------
# Today the cashier works at the manager's register 1 ("CAIXA 01").
sql "UPDATE Usuario SET Caixa = 1 WHERE CodEmpresa = 1 AND Nome = 'caixa'"
# Five barcodes: rice, a box of 12 sugars (5 % off), a soft drink (deleted again with F4), beans
# three times (F12) and washing powder.
arroz=7891000100011 acucar_cx=7891000200032 refri=7891000100080 feijao=7891000100028 sabao=7891000100097
estoque() { sql "SELECT GROUP_CONCAT(p.Quantidade ORDER BY e.CodigoBarras SEPARATOR ' ')
                   FROM ProdutoEmbalagem e JOIN Produto p ON p.Codigo = e.Produto
                  WHERE e.CodEmpresa = 1 AND e.CodigoBarras IN ('$arroz','$acucar_cx','$refri','$feijao','$sabao')"; }
estoque_antes=$(estoque) # in barcode order: rice, beans, soft drink, washing powder, sugar (box)

# --- first session: the manager opens register 1 ---------------------------------------------------
iniciar
janela "Controle Gerencial" >/dev/null; foto login
# Bad input at the login: quotes and an SQL fragment are only a wrong name.
entrar "' OR '1'='1' -- ; DROP TABLE Usuario;" "x'); SELECT 1; --"
mensagem Sistema login-recusado
programa_vivo
[[ $(sql "SELECT COUNT(*) FROM Usuario") -ge 2 ]] || falha "usuários apagados"
# The texts typed stay in the edits: clear them (select all, delete) and log in as the manager.
focar "$login"
tecla ctrl+a BackSpace Tab ctrl+a BackSpace shift+Tab
entrar gerente "$VAREKO_TESTE_SENHA_GERENTE"
principal=$(janela "Sistema de Controle Ger")
programa_vivo; foto principal
# The manager's register (1) is not open yet: the till does not open.
botao Venda
mensagem VAREKO caixa-fechado
programa_vivo
# Caixa > Abertura: the register of the logged-in user is filled in, the focus waits in the amount.
menu 4 1 menu-abertura
abertura=$(janela "^Abertura de Caixa\$")
focar "$abertura"
digitar "100,00"; foto abertura
tecla Return Return # leaving the amount lands on "Confirmar"
mensagem Vareko caixa-aberto
fechou "$abertura" "Abertura de Caixa"
[[ $(sql "SELECT CONCAT(CaixaID, ' ', ValorInicial) FROM MovimentoCaixa WHERE Aberto = 1") == "1 100.0000" ]] ||
  falha "abertura do caixa 1 com 100,00 não gravada: $(sql "SELECT * FROM MovimentoCaixa")"
# "Trocar Usuário" (Ctrl+T): the login comes back and the program goes on.
focar "$principal"; tecla ctrl+t
fechou "$principal" "principal"
programa_vivo "depois de \"Trocar Usuário\""

# --- second session: the cashier sells, on the same program -------------------------------------------
entrar caixa "$VAREKO_TESTE_SENHA_CAIXA"
principal=$(janela "Sistema de Controle Ger")
botao Venda
pdv=$(janela "^TELA - PDV\$")
focar "$pdv"; foto pdv-livre
tecla F2
esperar "SELECT COUNT(*) FROM PedidoVenda" 1 "F2 não iniciou a venda"
venda=$(sql "SELECT Codigo FROM PedidoVenda")
itens=0
ler() { # the barcode typed into the focused field, Enter rings it up
  digitar "$1"; tecla Return
  itens=$((itens + 1))
  esperar "SELECT COUNT(*) FROM ItemPedidoVenda WHERE CodPedido = $venda" $itens "item $1 não registrado"
}
ler $arroz
ler $acucar_cx
ler $refri
foto pdv-tres-itens
# F12: the quantity for the next item.
tecla F12
id=$(janela "^Informe o Quantidade")
focar "$id"; digitar 3; foto multiplicador
tecla Return
fechou "$id" "Informe o Quantidade."
focar "$pdv"
ler $feijao
ler $sabao
foto pdv-cinco-itens
[[ $(sql "SELECT GROUP_CONCAT(CONCAT(CodItem, ':', QuantTela, 'x', Quantidade) ORDER BY CodItem)
            FROM ItemPedidoVenda WHERE CodPedido = $venda") == "1:1x1,2:1x12,3:1x1,4:3x3,5:1x1" ]] ||
  falha "itens com quantidades erradas: $(sql "SELECT CodItem, QuantTela, Quantidade FROM ItemPedidoVenda")"
# F4 with the manager's consent: the soft drink (item 3) goes.
tecla F4
autorizar "ITEM ERRADO" consentimento-item
id=$(janela "Item para Cancelar")
focar "$id"; digitar 3; foto item-a-excluir
tecla Return
fechou "$id" "Informe o Número do Item para Cancelar."
esperar "SELECT GROUP_CONCAT(CodItem ORDER BY CodItem) FROM ItemPedidoVenda WHERE CodPedido = $venda" "1,2,4,5" \
  "F4 não excluiu o item 3"
focar "$pdv"; foto pdv-item-excluido
# F7: 125,49 (rice 25,87 + a box of 12 at 5,054 = 60,65 + 3 × 8,37 + 13,86), paid with a 50,00 note
# over 100,00 by debit card; the change, 24,51, comes out of the cash.
tecla F7
pagamento=$(janela "^Tipo de Pagamento\$")
focar "$pagamento"
tecla F1
digitar "50,00"; tecla Return
digitar "100,00"; tecla Return
foto pagamento-troco
tecla F11
pergunta Vareko imprimir-cupom sim
fechou "$pagamento" "Tipo de Pagamento"
esperar "SELECT CONCAT(Estatus, ' ', EstoqueBaixado) FROM PedidoVenda WHERE Codigo = $venda" "FECHADO 1" \
  "F7 não fechou a venda"
for _ in $(seq 1 50); do [[ -s $impressora ]] && break; sleep 0.2; done
focar "$pdv"; foto pdv-venda-paga
cp "$impressora" "$tmp/cupom.bin"; : >"$impressora"
# The manager turns fiscal notes on for the company (as "Configuração Fiscal" saves them).
sql "INSERT INTO ConfiguracaoFiscal (CodEmpresa, Ativo, Ie, Crt, CodigoMunicipio, Serie, Ambiente, IdCsc,
       UrlConsulta, UrlChave, UrlAutorizacao, UrlRetAutorizacao, UrlConsultaProtocolo, UrlStatusServico)
     VALUES (1, 1, '244003550117', 1, '3509502', 1, 2, '000001',
       'https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode', 'https://www.homologacao.nfce.fazenda.sp.gov.br/consulta',
       '$sefaz_url/NFeAutorizacao4', '$sefaz_url/NFeRetAutorizacao4', '$sefaz_url/NFeConsultaProtocolo4',
       '$sefaz_url/NFeStatusServico4')"
# A second sale: the rice, paid by Pix; F7 waits for the authorisation and prints the DANFE.
tecla F2
esperar "SELECT COUNT(*) FROM PedidoVenda" 2 "F2 não iniciou a segunda venda"
venda2=$(sql "SELECT MAX(Codigo) FROM PedidoVenda")
digitar $arroz; tecla Return
esperar "SELECT COUNT(*) FROM ItemPedidoVenda WHERE CodPedido = $venda2" 1 "item $arroz não registrado"
tecla F7
pagamento=$(janela "^Tipo de Pagamento\$")
focar "$pagamento"; foto pagamento-nfce
tecla F8
pergunta Vareko imprimir-danfe sim
fechou "$pagamento" "Tipo de Pagamento"
esperar "SELECT CONCAT_WS(' ', Estatus, Protocolo, TpEmis) FROM Nfce WHERE CodPedido = $venda2" \
  "AUTORIZADA 352260000012345 1" "a NFC-e da segunda venda não foi autorizada"
for _ in $(seq 1 50); do [[ -s $impressora ]] && break; sleep 0.2; done
sleep 0.5
cp "$impressora" "$tmp/danfe.bin"; : >"$impressora"
focar "$pdv"; foto pdv-nfce-autorizada
# F5: a withdrawal of 50,00 with the manager's consent.
tecla F5
autorizar "RECOLHIMENTO" consentimento-sangria
sangria=$(janela "^Sangria\$")
focar "$sangria"; foto sangria
tecla Return # "Novo"
digitar 2; tecla Return        # operator code
digitar "COFRE"; tecla Return  # reason
digitar 50; tecla Return       # the amount is shown as 50,00 and the focus goes to "Salvar"
foto sangria-preenchida
tecla Return
pergunta Vareko efetuar-sangria sim
mensagem Vareko sangria-efetuada
fechou "$sangria" "Sangria"
# F10 leaves the till with no sale in progress; "Sair" ends the program.
focar "$pdv"
tecla F10
fechou "$pdv" "TELA - PDV"
encerrar

# --- third session: the manager closes register 1 and reads the reports -----------------------------
iniciar
entrar gerente "$VAREKO_TESTE_SENHA_GERENTE"
principal=$(janela "Sistema de Controle Ger")
menu 4 2 menu-fechamento
fechamento=$(janela "^Fechamento do Caixa\$")
focar "$fechamento"
tecla Return # "Pesquisar": the register lookup
consulta=$(janela "^Consulta do Caixa\$")
focar "$consulta"
digitar "CAIXA 01"; foto consulta-caixa
tecla shift+Tab Return # "Confirmar"
fechou "$consulta" "Consulta do Caixa"
# The booked totals on the screen ("Na Tela"), then the amounts counted in the drawer.
focar "$fechamento"
tecla shift+Tab shift+Tab Return # "Imprimir Resumo Caixa"
foto fechamento-resumo
for valor in "50,00" "100,00" "" "25,87" "" "" "50,00" "24,51"; do # cash, debit, credit, Pix, cheque, other, withdrawals, change
  tecla ctrl+a BackSpace
  [[ -n $valor ]] && digitar "$valor"
  tecla Return
done
foto fechamento-contado
tecla Return Return # the cash total, then "Fechar Caixa"
pergunta "Pedido de Venda" fechar-caixa sim
mensagem PDV caixa-fechado
fechou "$fechamento" "Fechamento do Caixa"
# Relatórios > Fechamento and Relatórios > Vendas for today and register 1.
relatorio() { # relatorio ENTRADA TITULO TITULO-DA-VISUALIZACAO FOTO
  local tela previa
  menu 3 "$1" "menu-$4"
  tela=$(janela "^$2\$")
  focar "$tela"
  # Today to today as shown; the register list comes before the dates going backwards (Tab and
  # Enter step through day, month and year of a date).
  tecla shift+Tab shift+Tab Down Return # the first register, then "Confirmar"
  foto "$4-periodo"
  tecla Return # "Confirmar"
  for _ in $(seq 1 150); do
    previa=$(xdotool search --onlyvisible --name "^$3\$" 2>/dev/null | grep -vx "$tela" | tail -1 || true)
    [[ -n $previa ]] && break
    sleep 0.1
  done
  [[ -n $previa ]] || falha "a visualização \"$3\" não apareceu"
  focar "$previa"; sleep 0.5; foto "$4"
  # The sheet fills the width of the preview ("Largura da página"): a white band right across it
  # in its top margin, above the report's title, where a sheet drawn too small leaves the grey
  # background (below the title the closing report's lines now reach the bottom of the window).
  local branco; branco=$(LC_ALL=C convert "$ultima_foto" -crop 1000x1+100+90 -format '%[fx:mean]' info:)
  LC_ALL=C awk -v m="$branco" 'BEGIN { exit !(m > 0.95) }' || falha "a folha de \"$3\" não ocupa a visualização"
  tecla Escape
  fechou "$previa" "$3"
  focar "$tela"; tecla Escape
  fechou "$tela" "$2"
}
relatorio 2 "Relat.*rio de Fechamento" "Relat.*rio de Fechamento de Caixa" relatorio-fechamento
relatorio 1 "Relat.*rio de Vendas" "Relat.*rio de Vendas" relatorio-vendas
encerrar

# --- the database ---------------------------------------------------------------------------------
confere() { # confere SQL ESPERADO O-QUE
  local v; v=$(sql "$1")
  [[ $v == "$2" ]] || falha "$3: esperado \"$2\", o banco tem \"$v\""
}
confere "SELECT COUNT(*) FROM PedidoVenda" 2 "vendas"
confere "SELECT CONCAT_WS(' ', Estatus, TotalPedido, Pix) FROM PedidoVenda WHERE Codigo = $venda2" \
  "FECHADO 25.8700 25.8700" "venda com NFC-e"
confere "SELECT CONCAT_WS(' ', Estatus, CaixaID, Vendedor, TotalPedido, Dinheiro, Troco,
                        Debito + Credito + Pix + Cheque + Outros) FROM PedidoVenda WHERE Codigo = $venda" \
  "FECHADO 1 2 125.4900 50.0000 24.5100 100.0000" "venda fechada"
# Stock written off once: rice 1 (and 1 in the second sale), beans 3, washing powder 1, sugar 12; the deleted soft drink not at all.
read -r a f r s c <<<"$estoque_antes"
[[ $(estoque) == "$((a - 2)) $((f - 3)) $r $((s - 1)) $((c - 12))" ]] ||
  falha "estoque: antes $estoque_antes, depois $(estoque)"
confere "SELECT CONCAT(COUNT(*), ' ', SUM(Quantidade)) FROM Kardex WHERE Pedido = $venda" "4 -17" "baixa no kardex"
movimento=$(sql "SELECT MovimentoID FROM MovimentoCaixa WHERE CaixaID = 1")
confere "SELECT CONCAT_WS(' ', COUNT(*), SUM(Valor), MIN(CaixaID), MIN(MovimentoID), MIN(Operador)) FROM Sangria" \
  "1 50.0000 1 $movimento 2" "sangria"
confere "SELECT CONCAT_WS(' ', Aberto IS NULL, ValorInicial, Dinheiro, Debito + Credito + Pix + Outros, Sangria,
                        Troco, ValorFinal) FROM MovimentoCaixa WHERE MovimentoID = $movimento" \
  "1 100.0000 50.0000 125.8700 50.0000 24.5100 201.3600" "fechamento do caixa 1"

# --- the receipt in the printer file (code page 850) -------------------------------------------------
cp "$tmp/cupom.bin" "$fotos/impressora.bin"
cp "$tmp/danfe.bin" "$fotos/danfe.bin"
cupom=$(tr -d '\0' <"$tmp/cupom.bin" | iconv -f CP850 -t UTF-8) || falha "cupom ilegível"
[[ $(head -c 2 "$tmp/cupom.bin" | od -An -tx1 | tr -d ' ') == 1b40 ]] || falha "o cupom não começa com ESC @"
[[ $(tail -c 3 "$tmp/cupom.bin" | od -An -tx1 | tr -d ' ') == 1d5600 ]] || falha "o cupom não termina com o corte (GS V 0)"
[[ $(grep -c $'\x1dV' <<<"$cupom") == 1 ]] || falha "mais de um corte de papel"
contem() { grep -qF -- "$1" <<<"$cupom" || falha "o cupom não tem \"$1\""; }
contem "Mercadinho Bom Preço Comércio de Alimentos Ltda"
contem "CNPJ:11.222.333/0001-81"
contem "CUPOM SEM VALOR FISCAL"
contem "Controle Nº: $venda"
# Item lines: a blank between every two columns (a cut name never touches the quantity), and the box
# line reads the price of one box, so quantity × unit = total.
linha() { grep -qE -- "$1" <<<"$cupom" || falha "o cupom não tem uma linha como /$1/"; }
linha "$arroz +ARROZ BRANCO TIPO 1 +1 +[A-Z]+ +25,87 +25,87"
linha "$acucar_cx +ACUCAR REFINADO 1KG.* 1 +[A-Z]+ +60,65 +60,65"
linha "$feijao +FEIJAO CARIOCA TIPO.* 3 +[A-Z]+ +8,37 +25,11"
linha "$sabao +SABAO EM PO MULTIAC.* 1 +[A-Z]+ +13,86 +13,86"
grep -qF "$refri" <<<"$cupom" && falha "o item excluído está no cupom"
grep -qE '^Total Itens +4' <<<"$cupom" || falha "o cupom não conta 4 itens"
grep -qE '^Valor Total:R\$ +125,49' <<<"$cupom" || falha "o cupom não tem o total 125,49"
grep -qE '^Dinheiro:R\$ +50,00' <<<"$cupom" || falha "o cupom não tem o dinheiro 50,00"
grep -qE '^Debito:R\$ +100,00' <<<"$cupom" || falha "o cupom não tem o débito 100,00"
grep -qE '^Troco:R\$ +-24,51' <<<"$cupom" || falha "o cupom não tem o troco -24,51"
grep -qE '^TotalPago:R\$ +125,49' <<<"$cupom" || falha "o cupom não tem o total pago 125,49"
contem "Operador:caixa"
contem "Caixa: CAIXA 01"
contem "Obrigado volte sempre"

# --- the DANFE of the second sale: authorised, its protocol and key printed, the QR code drawn -------
danfe=$(tr -d '\0' <"$tmp/danfe.bin" | iconv -f CP850 -t UTF-8) || falha "DANFE ilegível"
chave=$(sql "SELECT Chave FROM Nfce WHERE CodPedido = $venda2")
for texto in "Protocolo de autorização: 352260000012345" "EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO" \
             "$(sed -E 's/(.{4})/\1 /g; s/ $//' <<<"$chave")" "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=$chave"; do
  grep -qF -- "$texto" <<<"$danfe" || falha "o DANFE não tem \"$texto\""
done
grep -qF "CUPOM SEM VALOR FISCAL" <<<"$danfe" && falha "o DANFE saiu como cupom sem valor fiscal"
grep -qF "CONTING" <<<"$danfe" && falha "a NFC-e autorizada saiu como contingência"
# The accountant's copy of the authorised note: the signed note with the service's protocol.
"$prog" --nfce-xml "$venda2" >"$tmp/nota.xml" || falha "vareko --nfce-xml $venda2 falhou"
grep -q "^<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe " "$tmp/nota.xml" &&
  grep -qF "Id=\"NFe$chave\"" "$tmp/nota.xml" && grep -qF "<chNFe>$chave</chNFe>" "$tmp/nota.xml" &&
  grep -qF "<nProt>352260000012345</nProt>" "$tmp/nota.xml" ||
  falha "--nfce-xml não escreveu a nota $chave com o protocolo: $(head -c 300 "$tmp/nota.xml")"

# --- the accountant's copy of a sale's note: the stored XML, byte for byte ----------------------------
xml='<NFe xmlns="http://www.portalfiscal.inf.br/nfe"><infNFe Id="NFe1">Feijão &amp; arroz</infNFe></NFe>'
sql "INSERT INTO Nfce (CodEmpresa, CodPedido, Serie, Numero, TpAmb, Estatus, Xml) VALUES (1, $venda, 1, 999, 2, 'EMITIDA', '$xml')"
[[ $("$prog" --nfce-xml "$venda") == "$xml" ]] || falha "vareko --nfce-xml não escreveu o XML guardado"
saida=0; "$prog" --nfce-xml 999999 >/dev/null 2>"$tmp/nfce.err" || saida=$?
[[ $saida == 1 ]] && grep -qF "A venda 999999 não tem NFC-e emitida." "$tmp/nfce.err" ||
  falha "venda sem NFC-e: status $saida, $(cat "$tmp/nfce.err")"
saida=0; "$prog" --nfce-xml abc >/dev/null 2>&1 || saida=$?
[[ $saida == 2 ]] || falha "vareko --nfce-xml abc terminou com $saida, não 2"
echo "turno ok ($passo fotos)"
