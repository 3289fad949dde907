// The anchor of the stand-in gateway's CPU: a plain Node.js AMF gateway that answers the branch read
// from the same SQLite store, over HTTPS with kept-alive connections, as a Node.js developer would
// write it (a prepared statement, amf3-ts for the format). It answers getSucursalEmpresa only.
// Usage: node gateway.js CERT KEY DB  (prints its URL once it listens on 127.0.0.1)
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const https = require('https');
const Database = require('better-sqlite3');
const { decodePacket, encodePacket, ArrayCollection, AcknowledgeMessage, VOSucursal } = require('./flex-amf');

const [certFile, keyFile, dbFile] = process.argv.slice(2);
const db = new Database(dbFile, { readonly: true, fileMustExist: true });
const branches = db.prepare('SELECT in_tipo_captra, co_usuar, in_relacn_cheq, co_sucurs, fe_regist_usuar, nb_sucurs,'
    + ' fe_creacn_sucurs, tx_escaner, co_emprsa, in_aprobc_automt, co_escaner, nu_rif_sucurs'
    + ' FROM sucursal WHERE co_emprsa = ? ORDER BY co_sucurs');
const branchMembers = ['in_tipo_captra', 'co_usuar', 'in_relacn_cheq', 'co_sucurs', 'fe_regist_usuar', 'nb_sucurs',
    'fe_creacn_sucurs', 'tx_escaner', 'co_emprsa', 'in_aprobc_automt', 'co_escaner', 'nu_rif_sucurs', 'resultado'];

const newId = () => crypto.randomUUID().toUpperCase();

function answer(message) {
    const call = message.body[0];
    if (!call || call.operation !== 'getSucursalEmpresa')
        throw new Error('only getSucursalEmpresa is answered here');
    const rows = typeof call.body[0] === 'string' ? branches.all(call.body[0]) : [];
    const records = rows.map((row) => {
        const record = new VOSucursal();
        for (const name of branchMembers)
            record[name] = row[name] === undefined ? null : row[name];
        return record;
    });
    const ack = new AcknowledgeMessage();
    ack.correlationId = call.messageId;
    ack.body = new ArrayCollection(records);
    ack.clientId = call.clientId || newId();
    ack.destination = call.destination;
    ack.headers = {};
    ack.messageId = newId();
    ack.timestamp = Date.now();
    ack.timeToLive = 0;
    return { target: `${message.response}/onResult`, response: 'null', body: ack };
}

const server = https.createServer({ cert: fs.readFileSync(certFile), key: fs.readFileSync(keyFile) }, (req, res) => {
    const chunks = [];
    req.on('data', (chunk) => chunks.push(chunk));
    req.on('end', () => {
        try {
            const packet = decodePacket(Buffer.concat(chunks));
            const reply = encodePacket(packet.messages.map(answer));
            res.writeHead(200, { 'Content-Type': 'application/x-amf', 'Content-Length': reply.length });
            res.end(reply);
        } catch (error) {
            res.writeHead(400, { 'Content-Type': 'text/plain' });
            res.end(`${error.message}\n`);
        }
    });
});
server.keepAliveTimeout = 60000;
server.listen(0, '127.0.0.1', () => {
    process.stdout.write(`https://127.0.0.1:${server.address().port}/Kestra/gateway.php\n`);
});
