// The anchor of the reply decode: the same AMF reply read by a general-purpose JavaScript AMF3
// library, as a Node.js client would read it. Prints the median time of one decode, in microseconds.
// Usage: node decode-reply.js REPLY_FILE [RUNS]
'use strict';

const fs = require('fs');
const { decodePacket, VOSucursal } = require('./flex-amf');

const reply = fs.readFileSync(process.argv[2]);
const runs = Number(process.argv[3] || 200);
const check = decodePacket(reply).messages[0].body.body.source;
if (!Array.isArray(check) || !(check[0] instanceof VOSucursal))
    throw new Error('the reply did not decode into branch records');
const times = [];
for (let i = 0; i < runs + 20; ++i) {
    const start = process.hrtime.bigint();
    decodePacket(reply);
    const end = process.hrtime.bigint();
    if (i >= 20) // the first runs warm the compiler up
        times.push(Number(end - start) / 1000);
}
times.sort((a, b) => a - b);
console.log(JSON.stringify({ branches: check.length, median_us: times[times.length >> 1], runs }));
