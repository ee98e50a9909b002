// Placeholder translation unit of a folder that has no sources yet.
