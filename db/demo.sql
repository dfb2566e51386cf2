-- Demonstration company with two registers, a manager and a cashier.
-- Needs @senha_gerente and @senha_caixa (plain passwords) and the password-hash prefix in
-- Configuracao. Safe to run again: existing rows are left as they are (INSERT IGNORE on fixed
-- codes), so passwords changed in the program are not reset. The one exception is a local set-up
-- that did not finish (@redefinir_senhas = 1): nobody was shown the demo passwords yet, so the
-- demo users get the ones that set-up is about to show, until it records that it has shown them
-- (Configuracao 'DemoEntregue').

INSERT IGNORE INTO Empresa (Codigo, Cnpj, RazaoSocial, NomeFantasia, Endereco, Numero, Bairro,
                            Cidade, Uf, Cep, Telefone, Estatus)
VALUES (1, '11.222.333/0001-81', 'Mercadinho Bom Preço Comércio de Alimentos Ltda', 'Mercadinho Bom Preço',
        'Rua das Laranjeiras', '245', 'Centro', 'Campinas', 'SP', '13010-130', '(19) 3232-4455', 'ATIVO');

INSERT IGNORE INTO Caixa (CaixaID, CodEmpresa, NomeCaixa, Localizacao)
VALUES (1, 1, 'CAIXA 01', 'FRENTE DE LOJA'),
       (2, 1, 'CAIXA 02', 'FRENTE DE LOJA');

INSERT IGNORE INTO Usuario (Codigo, CodEmpresa, Nome, Senha, Caixa, Gerente, TCaixa)
VALUES (1, 1, 'gerente', fn_HashSenha(@senha_gerente), 1, 1, 0),
       (2, 1, 'caixa',   fn_HashSenha(@senha_caixa),   2, 0, 1);

UPDATE Usuario
   SET Senha = fn_HashSenha(IF(Codigo = 1, @senha_gerente, @senha_caixa))
 WHERE @redefinir_senhas = 1 AND CodEmpresa = 1
   AND ((Codigo = 1 AND Nome = 'gerente') OR (Codigo = 2 AND Nome = 'caixa'))
   AND NOT EXISTS (SELECT 1 FROM Configuracao WHERE Chave = 'DemoEntregue');
