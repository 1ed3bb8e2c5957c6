// The page's validation library: zod's functional entry, whose schemas are
// plain objects that the bundler can trim to what the page uses. Unlike the
// method-chaining entry it sets no language for its own messages, so every
// issue the page logs would read "Invalid input": English is set here, before
// any module that imports `z` from this file builds a schema.
import { z } from "zod/mini";
import { en } from "zod/locales";

z.config(en());

export { z };
