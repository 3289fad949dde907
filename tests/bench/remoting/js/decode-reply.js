// The anchor of the reply decode: the same AMF reply read by a general-purpose JavaScript AMF3
// library, as a Node.js client would read it. Prints the median time of one decode, in microseconds.
// Usage: node decode-reply.js REPLY_FILE [RUNS]
'use strict';

const fs = require('fs');
const { AMF3 } = require('amf3-ts');
const deserializerModule = require('amf3-ts/dist/core/deserializer');

// Two corrections a client of this library needs against a Flex gateway, in the library's own terms:
// - a typed object with sealed members carries all the member names in its traits, then the values
//   (the library reads name and value in turn, as its own writer lays them out), and a later
//   reference to the object is the typed instance itself;
// - an externalizable collection reads its array with the reply's reference tables, not fresh ones.
const Deserializer = deserializerModule.Deserializer;
Deserializer.prototype.deserializeObject = function () {
    if (this.reference.get('objectReferences', this.stream.readUInt29()))
        return this.reference.dereferenced;
    const slot = this.reference.objectReferences.length;
    this.reference.add('objectReferences', {});
    let traits;
    if (this.reference.get('traitReferences')) {
        traits = this.reference.dereferenced;
    } else {
        traits = {
            externalizable: Boolean(this.reference.popFlag()),
            dynamic: Boolean(this.reference.popFlag()),
            count: this.reference.flags,
            className: this.deserializeString(),
            sealed: [],
        };
        if (!traits.externalizable) {
            for (let i = 0; i < traits.count; i++)
                traits.sealed.push(this.deserializeString());
        }
        this.reference.add('traitReferences', traits);
    }
    let value = {};
    if (traits.className !== '') {
        if (!this.mapping.isRegisteredClassAlias(traits.className))
            throw new Error(`Tried to deserialize an unregistered class: '${traits.className}'.`);
        value = new (this.mapping.getDefinitionByName(traits.className))();
    }
    this.reference.objectReferences[slot] = value;
    if (traits.externalizable) {
        value.readExternal(this);
        return value;
    }
    for (const name of traits.sealed)
        value[name] = this.deserialize();
    if (traits.dynamic) {
        for (let key = this.deserializeString(); key !== ''; key = this.deserializeString())
            value[key] = this.deserialize();
    }
    return value;
};

class ArrayCollection {
    readExternal(deserializer) {
        this.source = deserializer.deserialize();
    }
}
class AcknowledgeMessage {}
class VOSucursal {}
AMF3.registerClassAlias('flex.messaging.io.ArrayCollection', ArrayCollection);
AMF3.registerClassAlias('flex.messaging.messages.AcknowledgeMessage', AcknowledgeMessage);
AMF3.registerClassAlias('VOSucursal', VOSucursal);

// The AMF0 envelope: version, headers, then messages whose bodies switch to AMF3.
function decodePacket(bytes) {
    let at = 0;
    const u16 = () => { const v = bytes.readUInt16BE(at); at += 2; return v; };
    const u32 = () => { const v = bytes.readUInt32BE(at); at += 4; return v; };
    const text = () => { const n = u16(); const s = bytes.toString('utf8', at, at + n); at += n; return s; };
    const body = () => {
        const length = u32();
        if (bytes[at] !== 0x11)
            throw new Error('a body that is not AMF3');
        const [, value] = AMF3.parse(bytes.subarray(at + 1, at + length));
        at += length;
        return value;
    };
    const version = u16();
    const headers = [];
    for (let n = u16(); n > 0; --n)
        headers.push({ name: text(), mustUnderstand: bytes[at++] !== 0, value: body() });
    const messages = [];
    for (let n = u16(); n > 0; --n)
        messages.push({ target: text(), response: text(), body: body() });
    return { version, headers, messages };
}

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
