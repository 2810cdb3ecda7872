<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>tst_prefsleaves</name>
    <message>
        <source>probe</source>
        <translation>Sonda</translation>
    </message>
</context>
</TS>
