-- A new firm's books, as the installation medium carries them: the demo's tables and views
-- (demo/schema.sql, read first), no bookings, business partners, bank accounts or account
-- labels. The one settings row the programs need is the business year, the year the medium
-- was made; the accounting application sets the firm's own.
INSERT INTO Wirtschaftsjahr VALUES
    (1, CAST(strftime('%Y', 'now') AS INTEGER), CAST(strftime('%Y', 'now') AS INTEGER) % 100,
     '0101', '3112');
