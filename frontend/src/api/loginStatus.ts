// Hands the signed-in user to the program. A sign-in is whole or not at all:
// when the program refuses the user it is signed out again and the caller
// gets an error, so the page never shows a session the program lacks.
import { errorText, invoke } from "../bridge/bridge";
import { loginStatusUser, type AuthData, type StoredUser } from "../state/records";

/** The start of the program's refusal when its local store could not be opened. */
export const STORE_UNAVAILABLE = "The local store could not be opened";

export async function signInProgram(user: AuthData | StoredUser, accessToken: string): Promise<void> {
  try {
    await invoke("set_login_status", { value: true, user: loginStatusUser(user, accessToken) });
  } catch (error) {
    console.error("❌ The program refused the signed-in user:", errorText(error));
    await invoke("set_login_status", { value: false, user: null }).catch((signOutError) =>
      console.error("❌ set_login_status (sign-out) failed:", errorText(signOutError)),
    );
    // A store the program cannot open is the person's to fix: its text says
    // what is wrong and where, and the sign-in screen shows it.
    const text = errorText(error);
    if (text.includes(STORE_UNAVAILABLE)) throw new Error(text, { cause: error });
    // Any other refusal names fields of the record ("isArchived"), which the sign-in
    // screen would take for facts about the account: only the log carries it.
    throw new Error("The program did not accept the signed-in user", { cause: error });
  }
}
