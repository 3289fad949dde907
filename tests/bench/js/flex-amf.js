// amf3-ts, a general-purpose AMF3 library, with what a Node.js client or server of a Flex gateway
// adds to it: the packet envelope (AMF0 with AMF3 values) and two corrections, in the library's own
// terms:
// - a typed object with sealed members carries all the member names in its traits, then the values
//   (the library reads and writes name and value in turn), and a reference to it is the typed instance;
// - an externalizable collection reads and writes its array with the reference tables of the whole
//   value, not fresh ones.
'use strict';

const { AMF3 } = require('amf3-ts');
const { Deserializer } = require('amf3-ts/dist/core/deserializer');
const { Serializer } = require('amf3-ts/dist/core/serializer');
const { Stream } = require('amf3-ts/dist/core/stream');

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

const writeObject = Serializer.prototype.serializeObject;
Serializer.prototype.serializeObject = function (value) {
    const type = Object.getPrototypeOf(value).constructor;
    if (type === Object || !this.mapping.isRegisteredClassAlias(type))
        return writeObject.call(this, value); // anonymous objects are dynamic: the library's form is right
    this.stream.writeUnsignedByte(0x0A);
    const seen = this.reference.check('objectReferences', value);
    if (seen !== false)
        return this.stream.writeUInt29(seen << 1);
    const externalizable = typeof value.writeExternal === 'function';
    const keys = externalizable ? [] : Object.keys(value);
    const traits = { className: this.mapping.getQualifiedClassName(type), externalizable, keys };
    const known = this.reference.check('traitReferences', traits);
    if (known !== false) {
        this.stream.writeUInt29((known << 2) | 1);
    } else {
        this.stream.writeUInt29(3 | (externalizable ? 4 : 0) | (keys.length << 4));
        this.serializeString(traits.className, false);
        for (const key of keys)
            this.serializeString(key, false);
    }
    if (externalizable)
        return value.writeExternal(this);
    for (const key of keys)
        this.serialize(value[key]);
};

class ArrayCollection {
    constructor(source = []) {
        this.source = source;
    }
    readExternal(deserializer) {
        this.source = deserializer.deserialize();
    }
    writeExternal(serializer) {
        serializer.serialize(this.source);
    }
}
class AcknowledgeMessage {}
class RemotingMessage {}
class VOSucursal {}
AMF3.registerClassAlias('flex.messaging.io.ArrayCollection', ArrayCollection);
AMF3.registerClassAlias('flex.messaging.messages.AcknowledgeMessage', AcknowledgeMessage);
AMF3.registerClassAlias('flex.messaging.messages.RemotingMessage', RemotingMessage);
AMF3.registerClassAlias('VOSucursal', VOSucursal);

// One AMF3 value behind the AVM+ marker, or an AMF0 strict array of them (a request's arguments).
function readValue(bytes, at, end) {
    if (bytes[at] === 0x11)
        return AMF3.parse(bytes.subarray(at + 1, end))[1];
    if (bytes[at] !== 0x0A)
        throw new Error('a body that is neither AMF3 nor an array of AMF3 values');
    const count = bytes.readUInt32BE(at + 1);
    const items = [];
    let p = at + 5;
    for (let i = 0; i < count; ++i) {
        if (bytes[p] !== 0x11)
            throw new Error('an argument that is not AMF3');
        const [used, value] = AMF3.parse(bytes.subarray(p + 1, end));
        items.push(value);
        p += 1 + used;
    }
    return items;
}

function decodePacket(bytes) {
    let at = 0;
    const u16 = () => { const v = bytes.readUInt16BE(at); at += 2; return v; };
    const u32 = () => { const v = bytes.readUInt32BE(at); at += 4; return v; };
    const text = () => { const n = u16(); const s = bytes.toString('utf8', at, at + n); at += n; return s; };
    const body = () => {
        const length = u32();
        const value = readValue(bytes, at, at + length);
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

function encodePacket(messages) {
    const parts = [];
    const u16 = (v) => { const b = Buffer.alloc(2); b.writeUInt16BE(v); parts.push(b); };
    const text = (s) => { const b = Buffer.from(s, 'utf8'); u16(b.length); parts.push(b); };
    u16(3);
    u16(0);
    u16(messages.length);
    for (const message of messages) {
        text(message.target);
        text(message.response);
        const value = Buffer.from(new Serializer({ stream: new Stream(), mapping: AMF3.mapping }).serialize(message.body));
        const length = Buffer.alloc(5);
        length.writeUInt32BE(value.length + 1);
        length[4] = 0x11;
        parts.push(length, value);
    }
    return Buffer.concat(parts);
}

module.exports = { decodePacket, encodePacket, ArrayCollection, AcknowledgeMessage, RemotingMessage, VOSucursal };
